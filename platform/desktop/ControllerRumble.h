#pragma once
// The haptics facility on the desktop: each named feedback is a short rumble
// of every open game controller that can rumble (a pad without motors, or no
// pad at all, feels nothing). The game asks for the feedback only while its
// vibration setting is on.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/scene/Haptics.h"

class ControllerRumble final : public Haptics::Device {
public:
    // `controllers` is the input's list of open controllers; it outlives this.
    explicit ControllerRumble(const std::vector<SDL_GameController*>& open) : controllers(open) {}

    void Play(HapticType type) override;

    // Motor strengths (0..65535, the heavy low-frequency motor and the light
    // high-frequency one) and length of each feedback.
    struct Pulse {
        uint16_t low = 0;
        uint16_t high = 0;
        uint32_t milliseconds = 0;
    };
    static Pulse For(HapticType type);

private:
    const std::vector<SDL_GameController*>& controllers;
};
