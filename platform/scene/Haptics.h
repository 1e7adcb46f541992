#pragma once
// The platform's haptics facility: seven named feedback types, asked for one
// at a time. Every request is recorded (headless, that is all that happens, so
// tests assert what the player would have felt); a back end with haptic
// hardware installs a device that plays each type its own way (the browser's
// vibration, the desktop's controller rumble). Callers ask for the named types
// only: there is no plain vibration of their own.

#include <cstdint>
#include <deque>

#include "platform/scene/Engine.h"

enum class HapticType {
    LightImpact,
    MediumImpact,
    HeavyImpact,
    SoftImpact,
    RigidImpact,
    Success,
    Failure
};
const char* HapticTypeName(HapticType type);

class Haptics : public EngineService {
public:
    class Device {
    public:
        virtual ~Device() = default;
        virtual void Play(HapticType type) = 0;
    };

    explicit Haptics(Engine& e) : engine(e) {}
    static Haptics& Get() { return Engine::Current().Service<Haptics>(); }

    void Request(HapticType type);
    // Not owned; null for none.
    void SetDevice(Device* value) { device = value; }

    struct Record {
        HapticType type;
        uint64_t frame;
    };
    // The latest requests, oldest first; at most kHistoryLimit are kept.
    static constexpr size_t kHistoryLimit = 4096;
    const std::deque<Record>& Requests() const { return requests; }
    // Every request since start-up, including those no longer kept.
    uint64_t RequestCount() const { return count; }
    void ClearRequests() { requests.clear(); }

private:
    Engine& engine;
    Device* device = nullptr;
    std::deque<Record> requests;
    uint64_t count = 0;
};
