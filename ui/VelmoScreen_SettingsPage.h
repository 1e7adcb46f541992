#pragma once
// A page of settings opened from the settings screen (the accessibility page
// is one): its rows are setting widgets (Velmo_SettingChoice,
// Velmo_SettingStepper) that store each change at once, so the page keeps
// nothing itself; Back returns to the settings screen.
//
// A page with more rows than a phone's panel holds upright splits them into
// parts there (`portraitPages`, each the list of objects it shows): one part
// shows at a time, the previous and next buttons (and the arrow keys, through
// their shortcuts) step between them, and the indicator says which is shown
// ("2 / 3"). In landscape every part shows at once and the stepping controls
// hide; objects on no part stay as authored. Turning the window switches on
// the next frame, keeping the part; each opening starts at the first.

#include <optional>
#include <string>
#include <vector>

#include "ui/VelmoScreen.h"

class Canvas;
class UIText;
template <typename T>
class TypeBuilder;

class VelmoScreen_SettingsPage : public VelmoScreen {
public:
    std::vector<std::vector<Ref<SceneObject>>> portraitPages;
    Ref<SceneObject> previousPage;
    Ref<SceneObject> nextPage;
    Ref<UIText> pageIndicator;
    std::string pageFormat = "{page} / {count}";

    void Button_BackClicked();
    void Button_PreviousPageClicked();
    void Button_NextPageClicked();

    // The part shown in portrait (0 the first) and how many there are (0: the page is not split).
    int CurrentPage() const { return page; }
    int PageCount() const { return static_cast<int>(portraitPages.size()); }
    // Whether the page is split into parts now (portrait, more than one part).
    bool Paged() const;

    void OnEnable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;

    static void Reflect(TypeBuilder<VelmoScreen_SettingsPage>& t);

protected:
    // Whether `object` of a part may show at all (a row another rule hides).
    virtual bool MayShow(const SceneObject& object) const;
    // After the player stepped to another part.
    virtual void PageChanged() {}

private:
    const Canvas* FindCanvas() const;
    void StepTo(int next);
    void ShowParts();
    int page = 0;
    std::optional<bool> shownPaged;
};
