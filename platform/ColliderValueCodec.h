#pragma once
// Reading a collider's authored value from a scene file: as the plain value,
// then assigned, so that the write is counted.

#include "platform/Collider.h"
#include "platform/TypeBuilder.h"

template <typename T>
struct FieldCodec<ColliderValue<T>> {
    static void Read(const Json& j, ColliderValue<T>& out, LoadContext& ctx,
                     const std::string& path) {
        T v = out;
        FieldCodec<T>::Read(j, v, ctx, path);
        out = v;
    }
};
