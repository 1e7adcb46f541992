/*
 * Moves the scene between screens by way of a back stack whose top entry becomes currentScreen.
 * Awake must register the screens before Start picks the first one, and opens are refused until
 * then. Opening pushes an entry and Back pops one; both end in ShowStackPeek, which runs the show
 * sequence. Hiding and showing are each split in two: a Pre step receives a callback, and the
 * callback completes the change.
 */
#include "ui/Velmo_GUIManager.h"

#include "platform/core/Debug.h"
#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"

Ref<Velmo_GUIManager> Velmo_GUIManager::Instance;

void Velmo_GUIManager::Awake() {
    if (!Instance)
        Instance = this;
    else if (Instance.Get() != this)
        Destroy(&Owner());

    screens.clear();
    // Registration happens here and nowhere else, so a screen created later is not found by name.
    // Containers stay hidden until the PreShow callback in ShowStackPeek turns them on.
    for (VelmoScreen* s : FindObjectsOfType<VelmoScreen>(true)) {
        screens.emplace_back(s);
        if (s->container) s->container->SetActive(false);
    }
    Application::SetTargetFrameRate(60);
    Application::SetRunInBackground(false);
}

void Velmo_GUIManager::Validate(LoadContext& ctx, const std::string& /*jsonPath*/) const {
    // Matches the screen names that openers declare with Needs(kScreenNeed, ...) in their Reflect,
    // as the two bars do for Settings.
    ctx.Resolves(kScreenNeed);
}

void Velmo_GUIManager::Start() {
    StartGUI();
}

void Velmo_GUIManager::StartGUI() {
    for (const Ref<VelmoScreen>& s : screens)
        if (s) s->Owner().SetActive(false);
    stack.clear();
    VelmoScreen* first = nullptr;
    // The first live screen flagged firstScreen wins, otherwise the first live one. With A, B and
    // C registered and both B and C flagged, B opens; with none flagged, A does.
    for (const Ref<VelmoScreen>& s : screens) {
        if (s && s->firstScreen) {
            first = s.Get();
            break;
        }
    }
    if (!first) {
        for (const Ref<VelmoScreen>& s : screens) {
            if (s) {
                first = s.Get();
                break;
            }
        }
    }
    // Set even when no screen was found, because OpenScreen uses it to tell "too early" from
    // "started".
    guiStarted = true;
    if (!first) {
        Debug::Log("Velmo_GUIManager: scene '" + SceneManager::ActiveSceneName() +
                   "' holds no screen; nothing is shown");
        return;
    }
    PushToStackAndShow(first);
}

VelmoScreenName Velmo_GUIManager::currentScreenName() const {
    // Both tests are needed: StartGUI clears the stack without touching currentScreen, and a
    // stacked screen's object may have been destroyed.
    if (stack.empty() || !currentScreen) return VelmoScreenName::None;
    return currentScreen->screenName;
}

SceneObject* Velmo_GUIManager::currentScreenObject() const {
    return currentScreen ? &currentScreen->Owner() : nullptr;
}

VelmoScreen* Velmo_GUIManager::FindRegistered(VelmoScreenName name) const {
    for (const Ref<VelmoScreen>& s : screens)
        if (s && s->screenName == name) return s.Get();
    return nullptr;
}

void Velmo_GUIManager::OpenScreenExplicitly(VelmoScreenName screenName) {
    if (currentScreenName() == screenName) return;
    VelmoScreen* found = FindRegistered(screenName);
    if (!found) {
        Debug::Log("Velmo_GUIManager: no screen named " + VelmoScreenNameText(screenName) +
                   " in this scene; nothing opened");
        return;
    }
    OpenScreen(&found->Owner());
}

void Velmo_GUIManager::OpenScreen(SceneObject* screenToOpen) {
    VelmoScreen* requested = screenToOpen ? screenToOpen->GetComponent<VelmoScreen>() : nullptr;
    if (!requested) return;
    const std::string name = VelmoScreenNameText(requested->screenName);
    if (!guiStarted) {
        Debug::Log("Velmo_GUIManager: screen " + name +
                   " asked for before the first screen is shown; nothing opened");
        return;
    }
    // The object passed in supplies the name and the fullScreen flag; what gets pushed is the
    // first registered screen with that name.
    VelmoScreen* target = FindRegistered(requested->screenName);
    if (!target) {
        Debug::Log("Velmo_GUIManager: screen " + name +
                   " was not in the scene when the manager started; nothing opened");
        return;
    }
    VelmoScreen* current = currentScreen.Get();
    // A pop-up leaves the current screen active beneath it, and without a current screen there is
    // nothing to hide first.
    if (!requested->fullScreen || !current) {
        PushToStackAndShow(target);
        return;
    }
    current->onPreHide.Invoke();
    // Refs rather than raw pointers let the callback notice that the manager or the next screen
    // was destroyed before PreHide ran it.
    Ref<Velmo_GUIManager> self(this);
    Ref<VelmoScreen> next(target);
    current->PreHide([self, next] {
        Velmo_GUIManager* manager = self.Get();
        if (!manager) return;
        manager->HideCurrent();
        if (VelmoScreen* opened = next.Get()) manager->PushToStackAndShow(opened);
    });
}

void Velmo_GUIManager::HideCurrent() {
    VelmoScreen* c = currentScreen.Get();
    if (!c) return;
    // Listeners and Hide run while the object is still active. The stack is left alone: a
    // full-screen open keeps the entry for Back to return to.
    c->onHide.Invoke();
    c->Hide();
    c->Owner().SetActive(false);
}

void Velmo_GUIManager::PushToStackAndShow(VelmoScreen* screen) {
    stack.emplace_back(screen);
    ShowStackPeek();
}

void Velmo_GUIManager::ShowStackPeek() {
    if (stack.empty()) return;
    // Assigned before the null check, so a destroyed top entry leaves no current screen and also
    // switches the pop-up dimming off.
    currentScreen = stack.back();
    VelmoScreen* shown = currentScreen.Get();
    // A pop-up over another screen dims what the window draws over the
    // canvases (the advert banner) as its backdrop dims the screen beneath.
    Canvas::SetPopUpOpen(shown && !shown->fullScreen && stack.size() >= 2);
    if (!shown) return;  // its object was destroyed since it was opened
    shown->Owner().SetActive(true);
    shown->onPreShow.Invoke();
    Ref<Velmo_GUIManager> self(this);
    shown->PreShow([self] {
        Velmo_GUIManager* manager = self.Get();
        VelmoScreen* c = manager ? manager->currentScreen.Get() : nullptr;
        if (!c) return;
        if (c->container) c->container->SetActive(true);
        c->onShow.Invoke();
        c->Show();
    });
}

void Velmo_GUIManager::Back() {
    // The bottom entry is never popped here: at depth 2 Back uncovers the screen beneath, at depth
    // 1 or 0 it quits.
    if (stack.size() < 2) {
        Application::Quit();
        return;
    }
    VelmoScreen* current = currentScreen.Get();
    Ref<Velmo_GUIManager> self(this);
    // The order matters, since HideCurrent works on currentScreen and ShowStackPeek replaces it.
    // With A below B, B is hidden, its entry popped, and A becomes current.
    auto done = [self] {
        Velmo_GUIManager* manager = self.Get();
        if (!manager) return;
        manager->HideCurrent();
        if (!manager->stack.empty()) manager->stack.pop_back();
        manager->ShowStackPeek();
    };
    // A destroyed top screen has no PreHide to run. Calling done directly still pops its dead
    // entry and shows the one below.
    if (!current) {
        done();
        return;
    }
    current->onPreHide.Invoke();
    current->PreHide(done);
}

void Velmo_GUIManager::Reflect(TypeBuilder<Velmo_GUIManager>& t) {
    t.Op("OpenScreen", &Velmo_GUIManager::OpenScreen)
        .Op("OpenScreenExplicitly", &Velmo_GUIManager::OpenScreenExplicitly)
        .Op("Back", &Velmo_GUIManager::Back);
}

VELMO_REGISTER_COMPONENT(Velmo_GUIManager);
