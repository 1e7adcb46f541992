#pragma once
// The pause screen that the HUD's pause button opens. Each activation the
// player asks for asks for an interstitial; one that the application's going
// to the background opens asks for none. Resume takes it away and lets play go on (the level
// timer, the baby's voice, the audio listener); Restart and Home load their
// scene, which resets the pause itself.

#include <string>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

template <typename T>
class TypeBuilder;

class VelmoScreen_Pause : public VelmoScreen {
public:
    std::string titleName;

    void OnEnable() override;

    void Button_ResumeClicked();
    void Button_RestartClicked();
    void Button_HomeClicked();

    static void Reflect(TypeBuilder<VelmoScreen_Pause>& t);
};
