#pragma once
// One entry of the sound list: the clips that may answer to a sound kind.

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "services/SoundType.h"

template <typename T>
class FieldTable;

struct KQSound {
    std::vector<AudioClipRef> clips;  // one is drawn per play; at least one is needed
    SoundType type = static_cast<SoundType>(0);
    float volume = 1.0f;  // scales each play on top of the source volume
    float pitch = 1.0f;   // set on the shared source before each play
    // What the sound means, for the player's captions (a string table key); empty: none.
    std::string caption;

    static void Reflect(FieldTable<KQSound>& t);
};
