#pragma once
// A page of settings opened from the settings screen (the accessibility page
// is one): its rows are setting widgets (Velmo_SettingChoice,
// Velmo_SettingStepper) that store each change at once, so the page keeps
// nothing itself; Back returns to the settings screen.

#include "ui/VelmoScreen.h"

template <typename T>
class TypeBuilder;

class VelmoScreen_SettingsPage : public VelmoScreen {
public:
    void Button_BackClicked();

    static void Reflect(TypeBuilder<VelmoScreen_SettingsPage>& t);
};
