#pragma once
// The device's calendar: the local date and time of day. Separate from the
// frame clock (which counts seconds since start): game code that needs today's
// date asks this service, so a test can fix the date instead of depending on
// the machine it runs on.
//
//   DateTime now = Engine::Current().Service<CalendarClock>().Now();

#include <optional>

#include "platform/core/DateTime.h"
#include "platform/scene/Engine.h"

class CalendarClock final : public EngineService {
public:
    // The local date and time: the fixed moment when one is set, else the device's.
    DateTime Now() const;
    // Tests: every later Now() reads this moment.
    void SetFixedNow(const DateTime& moment) { fixed = moment; }
    void UseDeviceTime() { fixed.reset(); }

    static DateTime DeviceNow();

private:
    std::optional<DateTime> fixed;
};
