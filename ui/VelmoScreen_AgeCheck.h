#pragma once
// The age-check screen, the last of the first-start steps (the privacy
// consent, then this one). Its four steps complete at once. Its confirm button
// ends those steps for good (AgeShow stored false, so leaving the privacy
// screen steps back from then on) and opens the next screen by name, so the
// way on never steps back off the bottom of the stack.
//
// Later starts skip the steps: at the load, once the age check is no longer
// due, the next screen becomes the scene's first screen in place of the one
// the scene marks. For that the screen's object is authored active (the
// screen manager hides it before the first frame); the load check says so.

#include "ui/VelmoScreenName.h"
#include "ui/VelmoScreen_Plain.h"

template <typename T>
class TypeBuilder;

class VelmoScreen_AgeCheck : public VelmoScreen_Plain {
public:
    VelmoScreenName nextScreen = VelmoScreenName::Main;

    void Awake() override;
    // AgeShow := false; open nextScreen by name; button sound; medium impact.
    void Button_AgeConfirmClicked();

    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_AgeCheck>& t);
};
