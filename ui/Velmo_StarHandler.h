#pragma once
// A row of star images for the stored star count of the current level,
// shown each time its object is activated. It only ever turns stars on:
// images beyond the count keep the active flag they had.

#include <vector>

#include "gameplay/LevelsList.h"
#include "platform/scene/Component.h"

class UIImage;
template <typename T>
class TypeBuilder;

class Velmo_StarHandler : public Component {
public:
    std::vector<Ref<UIImage>> image_showingStars;  // first star first

    void OnEnable() override;
    // The list of the current game mode; in FREE mode the earlier choice stays.
    void SelectLevelsList();

    static void Reflect(TypeBuilder<Velmo_StarHandler>& t);

private:
    LevelsList levels;
};
