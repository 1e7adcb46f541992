/*
 * Compares the application's count of failed links with the last one seen in each Update, and
 * turns a rise into a real-time deadline for hiding the panel; a negative hideAt means none is
 * pending.
 */
#include "ui/Velmo_LinkToast.h"

#include "platform/scene/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/LoadContext.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

Ref<Velmo_LinkToast> Velmo_LinkToast::Instance;

VELMO_REGISTER_COMPONENT(Velmo_LinkToast);

void Velmo_LinkToast::Reflect(TypeBuilder<Velmo_LinkToast>& t) {
    t.Field("panel", &Velmo_LinkToast::panel).Field("seconds", &Velmo_LinkToast::seconds);
}

void Velmo_LinkToast::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        Destroy(&Owner());
        // Returning here keeps the duplicate from being marked to survive scene loads.
        return;
    }
    DontDestroyOnLoad(Owner());
    // Failures from before this object woke become the baseline and raise no note.
    seenFailures = Application::FailedLinks();
    if (SceneObject* p = panel.Get()) p->SetActive(false);
}

void Velmo_LinkToast::Update() {
    const int failures = Application::FailedLinks();
    SceneObject* p = panel.Get();
    const double now = Time::RealTime();
    if (failures > seenFailures) {
        // A new failure restarts the time: with 2.5 seconds, failures at 10 and 11 hide the panel
        // at 13.5.
        hideAt = now + seconds;
        if (p) p->SetActive(true);
    }
    seenFailures = failures;
    if (hideAt >= 0 && now >= hideAt) {
        hideAt = -1;
        if (p) p->SetActive(false);
    }
}

void Velmo_LinkToast::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    if (!panel) ctx.Error(jsonPath + "/fields/panel", "expected the note's panel object");
}
