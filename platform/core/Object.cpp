/*
 * Numbers objects uniquely and empties their Refs on destruction.
 */
#include "platform/core/Object.h"

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : instanceId(nextInstanceId++) {}

Object::~Object() {
    // Null unless Life() was called.
    if (life) life->target = nullptr;
}
