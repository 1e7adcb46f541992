#pragma once
// A volume kept in the preference store under one key (1.0 until set),
// clamped to 0..1 when set and when read, and applied to an audio source whenever it is set: the
// sound and the music managers each keep theirs this way.

class AudioSource;

class StoredVolume {
public:
    explicit StoredVolume(const char* preferenceKey) : key(preferenceKey) {}

    float Get() const;
    // Clamps, stores and applies to `source` (when there is one); NaN is ignored.
    void Set(float value, AudioSource* source) const;
    void ApplyTo(AudioSource* source) const;

private:
    const char* key;
};
