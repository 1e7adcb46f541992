/*
 * On activation, picks the level list for the current game mode, looks up the current level in it
 * and switches on as many star images as the levels manager reports for that level.
 */
#include "ui/Velmo_StarHandler.h"

#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIImage.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"

void Velmo_StarHandler::SelectLevelsList() {
    const Velmo_AppDataManager* appData = Velmo_AppDataManager::Instance.Get();
    const Velmo_LevelsManager* manager = Velmo_LevelsManager::Instance.Get();
    // Without both managers the list chosen earlier stays in place.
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
    // A position outside the chosen list has no stars; the images bound the count.
    for (size_t i = 0; i < image_showingStars.size(); ++i) {
        const std::shared_ptr<Velmo_Level> level = levels.At(manager->currentLevelNumber);
        // With three images and two stars, indexes 0 and 1 light up and 2 >= 2 ends the loop. The
        // cast keeps the comparison signed, so a negative count would light none.
        if (static_cast<int>(i) >= manager->GetLevelStarsAchieved(level.get())) break;
        if (UIImage* star = image_showingStars[i].Get()) star->Owner().SetActive(true);
    }
}

void Velmo_StarHandler::Reflect(TypeBuilder<Velmo_StarHandler>& t) {
    t.Field("image_showingStars", &Velmo_StarHandler::image_showingStars)
        .Op("SelectLevelsList", &Velmo_StarHandler::SelectLevelsList);
}

VELMO_REGISTER_COMPONENT(Velmo_StarHandler);
