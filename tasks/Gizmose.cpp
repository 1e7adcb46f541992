#include "tasks/Gizmose.h"

#include "platform/scene/TypeBuilder.h"

// Makes the marker and its size available to scene content.
VELMO_REGISTER_COMPONENT(Gizmose);

void Gizmose::Reflect(TypeBuilder<Gizmose>& t) {
    t.Field("gizmoseSize", &Gizmose::gizmoseSize);
}
