#pragma once
// A fresh seed from the system's random source, for a generator made with each
// object (a game manager's draws of coins). The source is opened once per
// thread: opening it for every object was a cost of its own in every scene load.

#include <cstdint>

uint32_t RandomSeed();
