#pragma once
// A bar with a settings button, which opens the settings screen at once, and
// a More games button, which opens a store search for the publisher's games.
// One per scene.

#include <string>

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_BottomBar : public Component {
public:
    static Ref<Velmo_BottomBar> Instance;

    // The store search that More games opens; a setting of the scene.
    std::string moreGamesLink = "market://search?q=pub:Velmo";

    void Awake() override;

    void Show();
    void Hide();
    void Button_SettingsClicked();
    void Button_MoreGameClicked();

    static void Reflect(TypeBuilder<Velmo_BottomBar>& t);
};
