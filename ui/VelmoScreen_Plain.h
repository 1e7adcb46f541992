#pragma once
// A screen with no behaviour of its own: its four steps complete at once
// (the base's instant steps).
// The privacy and age-check screens are of this kind; what they show and do
// is scene data (and, for the privacy screen, VelmoScreen_PrivacyPolicy).

#include "ui/VelmoScreen.h"

template <typename T>
class TypeBuilder;

class VelmoScreen_Plain : public VelmoScreen {
public:
    static void Reflect(TypeBuilder<VelmoScreen_Plain>& t);
};
