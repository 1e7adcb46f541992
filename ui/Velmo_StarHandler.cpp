/*
 * Looks up the stars of one level and switches on that many images, then writes the overall total.
 * On each activation the list for the game mode is chosen first, because the stored position only
 * has a meaning within a list. The list is kept between activations, so a mode that selects
 * nothing leaves the last one in use.
 */
#include "ui/Velmo_StarHandler.h"

#include <string>

#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"

void Velmo_StarHandler::SelectLevelsList() {
    const Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get();
    const Velmo_LevelsManager* manager = Velmo_LevelsManager::Instance.Get();
    // With either manager absent, the list held so far stays.
    if (!appData || !manager) return;
    if (appData->currentGameMode == LevelType::HARD)
        levels = manager->hardLevels;
    else if (appData->currentGameMode == LevelType::EASY)
        levels = manager->easyLevels;
}

void Velmo_StarHandler::OnEnable() {
    SelectLevelsList();
    Velmo_LevelsManager* manager = Velmo_LevelsManager::Instance.Get();
    if (!manager) return;
    // The level Play starts: the position the progress stores as the next one.
    const int next = Prefs().GetInt("NextEASYLevel", 0);
    const std::shared_ptr<Velmo_Level> level = levels.At(next);
    // A position outside the chosen list has no stars; the images bound the count.
    const int stars = manager->GetLevelStarsAchieved(level.get());
    for (size_t i = 0; i < image_showingStars.size(); ++i) {
        // With three images and two stars, the images at 0 and 1 are switched on and the loop ends
        // at 2.
        if (static_cast<int>(i) >= stars) break;
        // An empty slot is passed over but still uses up its star.
        if (UIImage* star = image_showingStars[i].Get()) star->Owner().SetActive(true);
    }
    // Three stars for each easy level make the maximum: 30 levels give 90.
    if (UIText* total = text_totalStars.Get())
        total->SetText("★ " + std::to_string(manager->TotalStars()) + "/" +
                       std::to_string(3 * manager->easyLevels.Count()));
}

void Velmo_StarHandler::Reflect(TypeBuilder<Velmo_StarHandler>& t) {
    t.Field("image_showingStars", &Velmo_StarHandler::image_showingStars)
        .Field("text_totalStars", &Velmo_StarHandler::text_totalStars)
        .Op("SelectLevelsList", &Velmo_StarHandler::SelectLevelsList);
}

VELMO_REGISTER_COMPONENT(Velmo_StarHandler);
