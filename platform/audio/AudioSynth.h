#pragma once
// Makes clips from short descriptions in content/sounds/NAME.json, so the game
// ships its sounds as a few lines of text each. A description:
//
//   {"sampleRate": 22050,        // 8000..48000, default 22050
//    "gain": 0.9,                // 0..1 on the whole clip, default 1
//    "layers": [ ... ]}          // summed; at least one
//
// Each layer is one of
//   {"kind": "tone",  "frequency": 880, "duration": 0.05, ...}
//   {"kind": "sweep", "from": 300, "to": 900, "curve": "exponential", "duration": 0.3, ...}
//   {"kind": "noise", "duration": 0.2, "color": "white"|"brown", "seed": 7, ...}
//   {"kind": "sequence", "tempo": 120, "notes": [["C5", 1], ["rest", 0.5], [76, 2]], ...}
// with, where they apply:
//   "start": 0            seconds from the clip's start
//   "gain": 1             0..1
//   "wave": "sine"        sine, square, triangle or saw
//   "envelope": {"attack": 0.005, "decay": 0, "sustain": 1, "release": 0.01}
//                         per tone, sweep, noise burst and sequence note
//   "vibrato": {"rate": 6, "depth": 0.03}   Hz, fraction of the frequency
//   "lowpass": 2000, "highpass": 200        one-pole filters, Hz
//   "repeat": 3, "every": 0.2, "pitchStep": 0.95
//                         the layer again every 0.2 s, its pitch times 0.95 each time
//
// The clip is at most 60 s long; a mix that would clip is scaled down to fit.
// Every mistake is reported with its JSON path, and unknown keys are mistakes.

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/audio/AudioClip.h"

class LoadContext;

class AudioSynth {
public:
    static constexpr double kMaxSeconds = 60.0;

    // Checks the description at once; with `deferRender`, the samples are
    // computed only when first asked for.
    static AudioClipRef Build(const nlohmann::json& description, const std::string& clipName,
                              LoadContext& ctx, bool deferRender = false);
    static AudioClipRef ReadFile(const std::filesystem::path& file, const std::string& clipName,
                                 LoadContext& ctx, bool deferRender = false);
};
