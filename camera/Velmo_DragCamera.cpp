/*
 * Start launches a routine that settles `cm` at the end of the frame; EnableDrag then writes the
 * flag that MoveCamera::Update checks before it reads any input.
 */
#include "camera/Velmo_DragCamera.h"

#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

void Velmo_DragCamera::Start() {
    StartRoutine(BindCamera());
}

Routine Velmo_DragCamera::BindCamera() {
    // Every object of the scene has had its first frame by then.
    co_await WaitForEndOfFrame();
    // An authored `cm` is kept; the lookup by name only fills an empty one.
    if (!cm) {
        if (SceneObject* orbit = Engine::Current().Find("Camera-4-Orbit"))
            cm = orbit->GetComponent<MoveCamera>();
    }
    if (!cm) SetEnabled(false);
}

void Velmo_DragCamera::EnableDrag(bool state) {
    if (MoveCamera* camera = cm.Get()) camera->canDrag = state;
}

void Velmo_DragCamera::Reflect(TypeBuilder<Velmo_DragCamera>& t) {
    t.Field("cm", &Velmo_DragCamera::cm).Op("EnableDrag", &Velmo_DragCamera::EnableDrag);
}

VELMO_REGISTER_COMPONENT(Velmo_DragCamera);
