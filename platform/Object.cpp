/*
 * Gives each object an id and a shared life record, whose target is nulled on destruction.
 */
#include "platform/Object.h"

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : life(std::make_shared<ObjectLife>()), instanceId(nextInstanceId++) {
    life->target = this;
}

Object::~Object() {
    life->target = nullptr;
}
