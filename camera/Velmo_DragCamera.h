#pragma once
// The drag switch of a drag-to-turn camera: scene data binds EnableDrag to a
// user-interface event. Without an authored camera it looks for the one on
// "Camera-4-Orbit" at the end of its first frame, and disables itself when
// there is none.

#include "camera/MoveCamera.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Velmo_DragCamera : public Component {
public:
    Ref<MoveCamera> cm;

    void Start() override;
    // Does nothing while no drag-to-turn camera is bound.
    void EnableDrag(bool state);

    static void Reflect(TypeBuilder<Velmo_DragCamera>& t);

private:
    Routine BindCamera();
};
