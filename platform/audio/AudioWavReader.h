#pragma once
// Reads RIFF/WAVE files into clips: integer PCM of 8, 16, 24 or 32 bits and
// float of 32 or 64 bits (also in the extensible header), 1 to 8 channels.
// Every read is bounds-checked against the bytes at hand, so a damaged file
// gives an error naming the byte where it went wrong, never a crash.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"

class LoadContext;

class AudioWavReader {
public:
    // Files above this are refused rather than read into memory.
    static constexpr uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

    // Problems go to `ctx` with the place "byte N"; null when the file is unusable.
    static AudioClipRef ReadFile(const std::filesystem::path& file, const std::string& clipName,
                                 LoadContext& ctx);
    static AudioClipRef Parse(std::span<const uint8_t> bytes, const std::string& clipName,
                              LoadContext& ctx);
};
