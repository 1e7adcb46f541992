#pragma once
// A bar with a settings button and a loading indicator. Its settings button
// plays a short advert sequence (rectangle, then an interstitial) before it
// opens the settings screen; the sequence waits in real time, so it also runs
// on a frozen game, and it stops when the bar is deactivated. The gameplay
// HUD hides the bar while the HUD is up. One per scene.

#include "platform/scene/Component.h"

class UIImage;
template <typename T>
class TypeBuilder;

class Velmo_TopBar : public Component {
public:
    static Ref<Velmo_TopBar> Instance;

    Ref<UIImage> loading;

    void Awake() override;

    void Show();
    void Hide();
    void Button_SettingsClicked();

    static void Reflect(TypeBuilder<Velmo_TopBar>& t);

private:
    Routine ShowSettingsScreen();
};
