/*
 * Reads and writes numeric settings in the preference store, fitting each value to its range on
 * the way in and out. Get answers from a small ring of recent reads and otherwise goes through
 * Fitted, which logs a misfit but leaves the store alone. Set, Step and Reset change the store and
 * move the version.
 */
#include "platform/scene/PlayerSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/core/Debug.h"
#include "platform/core/PreferenceStore.h"

namespace {
// 5, 0.25, 1.3: as a player would write it.
std::string Number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
}  // namespace

bool SettingRange::Whole() const {
    // The minimum must be whole too: steps of 1 from 0.5 give 1.5, which an integer cannot hold.
    return step > 0.0f && std::floor(step) == step && std::floor(minimum) == minimum;
}

bool SettingRange::operator==(const SettingRange& other) const {
    return minimum == other.minimum && maximum == other.maximum &&
           defaultValue == other.defaultValue && step == other.step &&
           (key == other.key || std::strcmp(key, other.key) == 0);
}

float SettingRange::Fit(float value) const {
    // fmax ignores a NaN operand, so without this a NaN would become the minimum.
    if (std::isnan(value)) return defaultValue;
    float v = std::fmin(std::fmax(value, minimum), maximum);
    if (step > 0.0f) {
        v = minimum + std::round((v - minimum) / step) * step;
        // Rounding can overshoot when the maximum is off the grid: for 0..10 by 4, 10 rounds to 12
        // and comes back to 8.
        if (v > maximum) v -= step;
    }
    return v;
}

float PlayerSettings::Get(const SettingRange& setting) const {
    PreferenceStore& prefs = engine.Prefs();
    for (const Read& r : recent)
        if (r.store == &prefs && r.changes == prefs.Changes() && r.setting == setting)
            return r.value;
    Read& kept = recent[nextRecent];
    nextRecent = (nextRecent + 1) % std::size(recent);
    // Overwrites the slots in turn. The copied setting holds the key's pointer, not its text, so
    // the key must outlive this object.
    kept = {setting, &prefs, prefs.Changes(), Fitted(prefs, setting)};
    return kept.value;
}

float PlayerSettings::Fitted(PreferenceStore& prefs, const SettingRange& setting) const {
    if (!prefs.HasKey(setting.key)) return setting.defaultValue;
    const float stored = prefs.GetFloat(setting.key, setting.defaultValue);
    const float fitted = setting.Fit(stored);
    // Said once: the look reads its settings every frame.
    if (fitted != stored && reported.find(std::string_view(setting.key)) == reported.end()) {
        reported.emplace(setting.key);
        Debug::LogWarning(
            prefs.Path().string() + ": " + setting.key + ": " + Number(stored) + " is outside " +
            Number(setting.minimum) + ".." + Number(setting.maximum) +
            (setting.step > 0.0f ? " in steps of " + Number(setting.step) : std::string()) +
            ", using " + Number(fitted));
    }
    return fitted;
}

float PlayerSettings::Set(const SettingRange& setting, float value) {
    const float fitted = setting.Fit(value);
    PreferenceStore& prefs = engine.Prefs();
    if (setting.Whole())
        prefs.SetInt(setting.key, static_cast<int>(std::lround(fitted)));
    else
        prefs.SetFloat(setting.key, fitted);
    // Lets a bad value that turns up later under this key be logged again.
    reported.erase(std::string(setting.key));
    ++version;
    return fitted;
}

float PlayerSettings::Step(const SettingRange& setting, int steps) {
    // With no step, a tenth of the range serves: 0..5 moves by 0.5.
    const float by = setting.step > 0.0f ? setting.step : (setting.maximum - setting.minimum) / 10;
    return Set(setting, Get(setting) + by * static_cast<float>(steps));
}

void PlayerSettings::Reset(const SettingRange& setting) {
    engine.Prefs().DeleteKey(setting.key);
    reported.erase(std::string(setting.key));
    ++version;
}
