/*
 * Fills the level buttons, the day titles and the star total from the levels manager at each
 * activation, and turns a press into a selected level and a scene load. A button's place in
 * levelButtons is also its level's index in easyLevels, so the order of the two lists must match.
 * Validate checks at load time for the named child texts that Refresh later finds through
 * TextUnder. A press stores the level in the levels manager first, and LoadScene runs half a
 * second later.
 */
#include "ui/VelmoScreen_LevelSelect.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/StringTable.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "progress/Velmo_AppDataManager.h"
#include "progress/Velmo_LevelsManager.h"
#include "services/KQSoundManager.h"
#include "services/KQVibrationsManager.h"
#include "ui/Velmo_GUIManager.h"

VELMO_REGISTER_COMPONENT(VelmoScreen_LevelSelect);

namespace {
void ButtonFeedback(SoundType sound = SoundType::BUTTON) {
    if (KQSoundManager* sounds = KQSoundManager::Instance.Get()) sounds->Play(sound);
    if (KQVibrationsManager* haptics = KQVibrationsManager::Instance.Get()) haptics->MediumImpact();
}

// Looks at direct children only, and the first one with the name decides: if it has no UIText the
// result is null, just as when no child matches. Callers must test for null.
UIText* TextUnder(SceneObject& button, const char* name) {
    for (SceneObject* child : button.Children())
        if (child->name == name) return child->GetComponent<UIText>();
    return nullptr;
}

// Dark enough for white numbers and for the tiles to stand out from the page.
constexpr Color kOpen{0.66f, 0.35f, 0.0f, 1.0f};
constexpr Color kLocked{0.48f, 0.45f, 0.53f, 1.0f};
}  // namespace

void VelmoScreen_LevelSelect::Reflect(TypeBuilder<VelmoScreen_LevelSelect>& t) {
    // Button_LevelClicked names LoadScene by string in its Invoke, so the spelling here and there
    // must stay the same.
    t.Inherit("VelmoScreen")
        .Field("levelButtons", &VelmoScreen_LevelSelect::levelButtons)
        .Field("dayTitles", &VelmoScreen_LevelSelect::dayTitles)
        .Field("text_totalStars", &VelmoScreen_LevelSelect::text_totalStars)
        .Op("Button_LevelClicked", &VelmoScreen_LevelSelect::Button_LevelClicked)
        .Op("Button_BackClicked", &VelmoScreen_LevelSelect::Button_BackClicked)
        .Op("LoadScene", &VelmoScreen_LevelSelect::LoadScene);
}

void VelmoScreen_LevelSelect::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    VelmoScreen::Validate(ctx, jsonPath);
    // Reports every faulty button rather than stopping at the first. The path counts from 0 and
    // the message from 1: an empty entry levelButtons/0 is reported as the button of level 1.
    for (size_t i = 0; i < levelButtons.size(); ++i) {
        const SceneObject* button = levelButtons[i].Get();
        if (!button) {
            ctx.Error(jsonPath + "/fields/levelButtons/" + std::to_string(i),
                      "expected the button of level " + std::to_string(i + 1) + ", got none");
            continue;
        }
        for (const char* part : {"Number", "Stars", "Lock"}) {
            bool found = false;
            // The name and the UIText must be on the same child; one such child is enough,
            // whatever the others hold.
            for (const SceneObject* child : button->Children())
                found |= child->name == part && child->GetComponent<UIText>();
            if (!found)
                ctx.Error(jsonPath + "/fields/levelButtons/" + std::to_string(i),
                          "the button '" + button->Path() + "' needs a child \"" + part +
                              "\" with a UIText");
        }
    }
}

// Stars may have been won since the screen was last up, so everything is written anew each time.
void VelmoScreen_LevelSelect::OnEnable() {
    Refresh();
}

void VelmoScreen_LevelSelect::Refresh() {
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    if (!levels) return;
    // The shorter list sets the limit: with 24 levels and 30 buttons, the last six buttons are
    // left as authored.
    const int count = std::min(levels->easyLevels.Count(), static_cast<int>(levelButtons.size()));
    for (int i = 0; i < count; ++i) {
        SceneObject* button = levelButtons[static_cast<size_t>(i)].Get();
        if (!button) continue;
        const bool playable = levels->IsPlayable(i);
        // Held to 0 to 3 because the row below has three glyphs; 2 stars give "★★☆".
        const int stars =
            std::clamp(levels->GetLevelStarsAchieved(levels->easyLevels.At(i).get()), 0, 3);
        // An open level shows its number and stars, a closed one only its lock. The active state
        // is set both ways, so a level that has opened since the last refresh changes over fully.
        if (UIText* number = TextUnder(*button, "Number")) {
            number->SetText(std::to_string(i + 1));
            if (SceneObject* o = &number->Owner()) o->SetActive(playable);
        }
        if (UIText* row = TextUnder(*button, "Stars")) {
            std::string glyphs;
            for (int s = 0; s < 3; ++s) glyphs += s < stars ? "★" : "☆";
            row->SetText(glyphs);
            row->Owner().SetActive(playable);
        }
        if (UIText* lock = TextUnder(*button, "Lock")) lock->Owner().SetActive(!playable);
        if (UIButton* b = button->GetComponent<UIButton>()) b->interactable = playable;
        if (UIImage* face = button->GetComponent<UIImage>())
            face->color = playable ? kOpen : kLocked;
    }
    const int total = levels->TotalStars();
    StringTable& strings = StringTable::Get();
    for (size_t d = 0; d < dayTitles.size(); ++d) {
        UIText* title = dayTitles[d].Get();
        if (!title) continue;
        const int day = static_cast<int>(d);
        // A day's name is a catalogue key, or a text shown as written.
        std::string name =
            d < levels->dayNames.size() ? levels->dayNames[d] : "Day " + std::to_string(day + 1);
        // Turned into words before the closed-day text is built, since that text takes the
        // finished name as its "day" value.
        if (StringTable::LooksLikeKey(name)) name = strings.Text(name);
        if (!levels->IsDayOpen(day))
            name = strings.Text("select.day_closed",
                                {{"day", name},
                                 {"stars", strings.Number(levels->StarsToOpen(day))},
                                 {"earned", strings.Number(total)}});
        title->SetText(name);
    }
    // Each level can give three stars, so 20 levels make a total out of 60.
    if (UIText* t = text_totalStars.Get())
        t->SetText("★ " + strings.Number(total) + "/" +
                   strings.Number(3 * levels->easyLevels.Count()));
}

void VelmoScreen_LevelSelect::Button_LevelClicked(int position) {
    Velmo_LevelsManager* levels = Velmo_LevelsManager::Instance.Get();
    // Playability is asked again here, not left to the button's interactable flag. A refused press
    // plays another sound kind and leaves the selected level as it was.
    if (!levels || !levels->IsPlayable(position)) {
        ButtonFeedback(static_cast<SoundType>(12));
        return;
    }
    // Set before the load is scheduled, so the choice is in place when the gameplay scene starts.
    levels->currentSelectedLevel = levels->easyLevels.At(position);
    ButtonFeedback();
    Invoke("LoadScene", 0.5f);
}

void VelmoScreen_LevelSelect::LoadScene() {
    if (const Velmo_AppDataManager* data = Velmo_AppDataManager::Instance.Get())
        SceneManager::LoadScene(data->SCENE_GAMEPLAY);
}

void VelmoScreen_LevelSelect::Button_BackClicked() {
    // Without a GUI manager the screen stays up, but the press still gets its sound and vibration.
    if (Velmo_GUIManager* gui = Velmo_GUIManager::Instance.Get()) gui->Back();
    ButtonFeedback();
}
