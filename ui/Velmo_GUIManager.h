#pragma once
// The screens of one scene and their back stack. At creation it collects every
// screen of the scene and hides their containers; at its first frame it shows
// the first screen. A full-screen open hides the current screen (it stays on
// the stack, inactive); a pop-up opens over it. Back takes the top screen away
// and shows the one beneath again; at the bottom it quits the application.

#include <vector>

#include "platform/scene/Component.h"
#include "ui/VelmoScreen.h"
#include "ui/VelmoScreenName.h"

template <typename T>
class TypeBuilder;

class Velmo_GUIManager : public Component {
public:
    static Ref<Velmo_GUIManager> Instance;

    std::vector<Ref<VelmoScreen>> screens;

    // Opens the registered screen with this name, unless the current screen has it.
    void OpenScreenExplicitly(VelmoScreenName screenName);
    // Opens the screen found on this object; scene data binds it to buttons.
    void OpenScreen(SceneObject* screenToOpen);
    void Back();

    // Whether a screen of that name is registered (a scene may leave a screen out).
    bool HasScreen(VelmoScreenName name) const { return FindRegistered(name) != nullptr; }
    // None while the stack is empty.
    VelmoScreenName currentScreenName() const;
    SceneObject* currentScreenObject() const;
    const Object* EditorUtility() const { return nullptr; }  // nothing in the game sets it

    // The number of entries on the back stack (tests and diagnostics).
    int StackDepth() const { return static_cast<int>(stack.size()); }
    // The screen name of the entry `fromTop` places below the top of the back
    // stack (0: the top); None past the bottom. A screen being taken away sees
    // at 1 the screen it uncovers.
    VelmoScreenName StackScreenName(int fromTop) const {
        if (fromTop < 0 || fromTop >= StackDepth()) return VelmoScreenName::None;
        const VelmoScreen* s = stack[stack.size() - 1 - static_cast<size_t>(fromTop)].Get();
        return s ? s->screenName : VelmoScreenName::None;
    }

    // The manager looks screens up by name, so the file's openers are checked
    // against the file's screens.
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    void Awake() override;
    void Start() override;

    static void Reflect(TypeBuilder<Velmo_GUIManager>& t);

private:
    void StartGUI();
    void PushToStackAndShow(VelmoScreen* screen);
    void ShowStackPeek();
    // The end of a hide: onHide, Hide, and the screen's object goes inactive.
    void HideCurrent();
    VelmoScreen* FindRegistered(VelmoScreenName name) const;

    std::vector<Ref<VelmoScreen>> stack;
    Ref<VelmoScreen> currentScreen;
    bool guiStarted = false;
};
