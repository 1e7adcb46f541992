/*
 * Each call draws one number from the calling thread's device.
 */
#include "platform/core/RandomSeed.h"

#include <random>

uint32_t RandomSeed() {
    thread_local std::random_device device;
    return device();
}
