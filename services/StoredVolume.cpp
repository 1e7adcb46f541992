/*
 * Keeps the preference store as the only holder of the value, so the source is given what was
 * stored.
 */
#include "services/StoredVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/PreferenceStore.h"
#include "platform/scene/Engine.h"

float StoredVolume::Get() const {
    return Prefs().GetFloat(key, 1.0f);
}

void StoredVolume::Set(float value, AudioSource* source) const {
    // std::clamp would let NaN through, since its comparisons all fail, and it would be stored.
    if (std::isnan(value)) return;
    Prefs().SetFloat(key, std::clamp(value, 0.0f, 1.0f));
    ApplyTo(source);
}

void StoredVolume::ApplyTo(AudioSource* source) const {
    if (source) source->SetVolume(Get());
}
