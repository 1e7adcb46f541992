/*
 * Decides whether today's gift is due, shows its size and pays it out. GiftReady compares the
 * stored day with today's date, and claiming stores that date, so the same test turns false until
 * the date changes. Both buttons finish by sending the screen manager back.
 */
#include "ui/VelmoScreen_DailyGift.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/CalendarClock.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_DailyGift);

void VelmoScreen_DailyGift::Reflect(TypeBuilder<VelmoScreen_DailyGift>& t) {
    t.Inherit("VelmoScreen")
        .Field("text_reward", &VelmoScreen_DailyGift::text_reward)
        .Op("Button_ClaimClicked", &VelmoScreen_DailyGift::Button_ClaimClicked)
        .Op("Button_LaterClicked", &VelmoScreen_DailyGift::Button_LaterClicked);
}

// Zero-padded to a fixed width, so one day always gives the same text and GiftReady can compare
// plain strings.
std::string VelmoScreen_DailyGift::Today() {
    const DateTime now = Engine::Current().Service<CalendarClock>().Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    return text;
}

bool VelmoScreen_DailyGift::GiftReady() {
    // A gift for coming back: a player who has not won a level yet is still on the first visit.
    return Velmo_AppDataManager::LEVEL_SESSIONS() >= 1 && Reward() > 0 &&
           Prefs().GetString(kGiftDayKey, "") != Today();
}

int VelmoScreen_DailyGift::Reward() {
    const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get();
    // A missing data manager and a negative authored reward both count as 0, which GiftReady takes
    // as no gift to offer.
    return data ? std::max(0, data->freeCurrencyReward) : 0;
}

void VelmoScreen_DailyGift::OnEnable() {
    if (UIText* text = text_reward.Get()) text->SetText("● " + std::to_string(Reward()));
}

void VelmoScreen_DailyGift::Button_ClaimClicked() {
    // Asked again at the click, so a second claim on the same day pays nothing; the pop-up still
    // closes.
    if (GiftReady()) {
        // The day and the coins together: a kill never leaves one without the other.
        PreferenceStore::Together gift(Prefs());
        Prefs().SetString(kGiftDayKey, Today());
        Velmo_AppDataManager::AddCoins(Reward());
    }
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->Success();
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
}

void VelmoScreen_DailyGift::Button_LaterClicked() {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(SoundType::BUTTON);
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
}
