#pragma once
// Reading a collider's authored value from a scene file: as the plain value,
// then assigned, so that the write is counted.

#include "platform/physics/Collider.h"
#include "platform/scene/TypeBuilder.h"

template <typename T>
struct FieldCodec<ColliderValue<T>> : AssignedFieldCodec<ColliderValue<T>, T> {};
