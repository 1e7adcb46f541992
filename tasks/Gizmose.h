#pragma once
// A marker for level authoring: a red sphere of gizmoseSize around the object
// in an editor view. It does nothing in the game.

#include "platform/scene/Component.h"

template <typename T>
class TypeBuilder;

class Gizmose : public Component {
public:
    float gizmoseSize = 0.0f;  // radius

    static void Reflect(TypeBuilder<Gizmose>& t);
};
