#pragma once
// The day's gift for a player who comes back (one who has won a level): a
// pop-up the main menu opens once a calendar day. Claim
// adds the authored daily reward (Velmo_AppDataManager.freeCurrencyReward) to
// the balance, stores the day and closes; until the next day it is not offered
// again; Later closes it, and the menu offers it again at its next show. The
// day is the device's local date (the calendar clock).

#include <string>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"

class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_DailyGift : public VelmoScreen {
public:
    static constexpr const char* kGiftDayKey = "DailyGiftDay";

    Ref<UIText> text_reward;  // "● 250"

    // Today, as the store keeps it ("2027-01-03").
    static std::string Today();
    static bool GiftReady();
    static int Reward();

    void OnEnable() override;
    void Button_ClaimClicked();
    void Button_LaterClicked();

    static void Reflect(TypeBuilder<VelmoScreen_DailyGift>& t);
};
