#pragma once
// A component that may sit in scene content and has no behaviour.

#include "platform/scene/Component.h"

class TestCompression : public Component {
public:
    // Its steps are empty; an empty per-frame step is left undeclared so the
    // engine does not visit it each frame.
    void Start() override {}
};
