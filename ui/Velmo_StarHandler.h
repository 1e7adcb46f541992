#pragma once
// A row of star images for the stored stars of the level that Play starts (the
// next level of the player's progress), shown each time its object is
// activated, with the player's stars of the whole game beside it when a text
// is authored ("★ 27/90"). It only ever turns stars on: images beyond the count
// keep the active flag they had.

#include <vector>

#include "gameplay/LevelsList.h"
#include "platform/scene/Component.h"

class UIImage;
class UIText;
template <typename T>
class TypeBuilder;

class Velmo_StarHandler : public Component {
public:
    std::vector<Ref<UIImage>> image_showingStars;  // first star first
    Ref<UIText> text_totalStars;                   // optional

    void OnEnable() override;
    // The list of the current game mode; in FREE mode the earlier choice stays.
    void SelectLevelsList();

    static void Reflect(TypeBuilder<Velmo_StarHandler>& t);

private:
    LevelsList levels;
};
