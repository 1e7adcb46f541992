#pragma once
// The player's own settings, each a number in the preference store with its
// range, its step and its default. Reading never trusts the file: a stored
// value outside the range (or off the step) is used clamped to it and said
// once in the log with the file and the key; the file keeps what it holds
// until the player changes the setting, so nothing is lost to a bad read.
// Every change is stored at once (the store writes through) and moves
// Version(), so what applies a setting each frame (the look, the window, the
// text size) notices a change without being told.
//
//   PlayerSettings& s = PlayerSettings::Current();
//   float k = s.Get(PlayerSetting::LookSensitivity);
//   s.Set(PlayerSetting::InvertLook, 1);
//
// The engine's own settings are below; the game keeps its own SettingRange
// constants for its choices, read and written through the same calls.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/scene/Engine.h"

struct SettingRange {
    const char* key;  // the preference key
    float minimum;
    float maximum;
    float defaultValue;
    // Values go in steps of this from the minimum (0: any value); a setting with
    // a whole step is stored as an integer.
    float step = 0.0f;

    bool Whole() const;
    // `value` held within the range and put on the nearest step.
    float Fit(float value) const;
    // The same key (by its text) and the same range.
    bool operator==(const SettingRange& other) const;
};

namespace PlayerSetting {
// A multiplier on how far the view turns per unit of look input.
inline constexpr SettingRange LookSensitivity{"LOOK_SENSITIVITY", 0.25f, 3.0f, 1.0f, 0.25f};
// 1: moving the mouse or stick up looks down.
inline constexpr SettingRange InvertLook{"INVERT_Y", 0, 1, 0, 1};
// The view camera's vertical field of view, in degrees.
inline constexpr SettingRange FieldOfView{"FIELD_OF_VIEW", 50, 90, 60, 5};
// Every text's size, in percent of its authored size.
inline constexpr SettingRange TextSize{"TEXT_SIZE", 100, 150, 100, 25};
// 1: the game moves the view and animates the screen as little as it can.
inline constexpr SettingRange ReduceMotion{"REDUCE_MOTION", 0, 1, 0, 1};
// 1: a use that takes time goes on only while the use is held.
inline constexpr SettingRange HoldToUse{"HOLD_TO_USE", 0, 1, 0, 1};
// 1: the desktop window covers the screen.
inline constexpr SettingRange FullScreen{"FULL_SCREEN", 0, 1, 0, 1};
}  // namespace PlayerSetting

class PlayerSettings final : public EngineService {
public:
    explicit PlayerSettings(Engine& owner) : engine(owner) {}
    static PlayerSettings& Current() { return Engine::Current().Service<PlayerSettings>(); }

    // The stored value fitted to the range, or the default when none is stored.
    float Get(const SettingRange& setting) const;
    bool IsOn(const SettingRange& setting) const { return Get(setting) != 0.0f; }
    // Stores `value` fitted to the range; returns what was stored.
    float Set(const SettingRange& setting, float value);
    // Moves by `steps` steps (of the setting's step), held within the range.
    float Step(const SettingRange& setting, int steps);
    // Forgets the stored value, so the default holds.
    void Reset(const SettingRange& setting);

    uint64_t Version() const { return version; }

private:
    float Fitted(PreferenceStore& prefs, const SettingRange& setting) const;
    Engine& engine;
    uint64_t version = 0;
    mutable std::set<std::string, std::less<>> reported;  // keys logged as out of range
    // The look asks for its settings every frame: what was read is kept until the store
    // changes (or is another one).
    struct Read {
        SettingRange setting{"", 0.0f, 0.0f, 0.0f};
        const PreferenceStore* store = nullptr;
        uint64_t changes = 0;
        float value = 0.0f;
    };
    mutable Read recent[8];  // as many as there are settings
    mutable size_t nextRecent = 0;
};
