/*
 * Decodes WAV bytes into a clip of interleaved float samples. ReadFile limits the file size, loads
 * the bytes and passes them to Parse, which walks the chunks, checks the format chunk and converts
 * the first data chunk after it through Sample. The small byte helpers do no bounds checks, so
 * Parse has to prove that the bytes exist before it calls them. Each failure goes to the load
 * context with a message and returns null; those found by Parse also carry a byte offset.
 */
#include "platform/audio/AudioWavReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/scene/ContentFile.h"
#include "platform/scene/LoadContext.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Says only that the real format tag sits further on in a longer format chunk; Parse swaps it for
// that tag before checking it.
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    // Each byte is widened to unsigned before its shift; a top byte of 128 or more shifted by 24
    // would not fit in a signed int.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Compares exactly four bytes, so the trailing space in "fmt " counts.
bool Tag(std::span<const uint8_t> b, size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}
std::string At(size_t byte) {
    return "byte " + std::to_string(byte);
}

// Filled from the format chunk. Parse reaches Sample only after checking these fields, which is
// why Sample can treat the remaining cases as known.
struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    size_t blockAlign = 0;
};

// Turns the one sample at byte offset `at` into a float from -1 to 1. Bytes are assembled by hand
// as little-endian, so neither the machine's byte order nor the alignment of the data matters.
float Sample(std::span<const uint8_t> b, size_t at, const Format& f) {
    if (f.tag == kFormatFloat) {
        double v = 0.0;
        if (f.bits == 32) {
            float x;
            const uint32_t raw = U32(b, at);
            std::memcpy(&x, &raw, sizeof x);
            v = x;
        } else {
            const uint64_t raw =
                static_cast<uint64_t>(U32(b, at)) | (static_cast<uint64_t>(U32(b, at + 4)) << 32);
            std::memcpy(&v, &raw, sizeof v);
        }
        // A NaN or infinity becomes silence, since clamp would let a NaN through into the mix.
        if (!std::isfinite(v)) return 0.0f;
        return static_cast<float>(std::clamp(v, -1.0, 1.0));
    }
    switch (f.bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            return (static_cast<float>(b[at]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(U16(b, at))) / 32768.0f;
        case 24: {
            int32_t v = static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16));
            // Extends the sign from bit 23. The bytes FF FF FF read as 16777215, and subtracting
            // 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            // Only 32-bit PCM gets here. The division is done in double, which holds every 32-bit
            // integer exactly, so rounding happens once, in the cast to float.
            return static_cast<float>(static_cast<double>(static_cast<int32_t>(U32(b, at))) /
                                      2147483648.0);
    }
}

}  // namespace

AudioClipRef AudioWavReader::ReadFile(const std::filesystem::path& file,
                                      const std::string& clipName, LoadContext& ctx) {
    // A file of another kind is refused before anything is read (a FIFO would block).
    std::string text, why;
    struct stat info {};
    // Refuses an oversized file before its contents are loaded into memory. If stat fails or the
    // path is not a regular file, ReadText below gets to report the problem.
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uintmax_t>(info.st_size) > kMaxFileBytes) {
        ctx.Error("", "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                          " MiB");
        return nullptr;
    }
    if (!ContentFile::ReadText(file, text, why)) {
        ctx.Error("", "cannot read the file: " + why);
        return nullptr;
    }
    // Checked again on the bytes actually read, since the file may have grown after stat, or stat
    // may have failed.
    if (text.size() > kMaxFileBytes) {
        ctx.Error("", "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
                          " MiB");
        return nullptr;
    }
    return Parse(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        clipName, ctx);
}

AudioClipRef AudioWavReader::Parse(std::span<const uint8_t> b, const std::string& clipName,
                                   LoadContext& ctx) {
    // The size field at byte 4 is not consulted; the limits below come from the real length of the
    // buffer.
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) {
        ctx.Error(At(0), "not a WAV file (expected \"RIFF\" ... \"WAVE\")");
        return nullptr;
    }
    Format f;
    bool haveFormat = false;
    size_t pos = 12;
    // Going on only when a full 8-byte chunk header fits keeps the tag and size reads in bounds,
    // and means `left` cannot wrap below zero.
    while (pos + 8 <= b.size()) {
        const size_t chunkAt = pos;
        const size_t size = U32(b, pos + 4);
        const size_t body = pos + 8;
        const size_t left = b.size() - body;
        if (Tag(b, chunkAt, "fmt ")) {
            if (size < 16 || size > left) {
                ctx.Error(At(chunkAt), "the format chunk is cut short");
                return nullptr;
            }
            f.tag = U16(b, body);
            f.channels = U16(b, body + 2);
            // Capped before the cast so that a huge value cannot turn negative as an int; the
            // range check below still rejects it.
            f.sampleRate = static_cast<int>(std::min<uint32_t>(U32(b, body + 4), 1u << 30));
            f.blockAlign = U16(b, body + 12);
            f.bits = U16(b, body + 14);
            if (f.tag == kFormatExtensible) {
                if (size < 40) {
                    ctx.Error(At(chunkAt), "the extensible format chunk is cut short");
                    return nullptr;
                }
                f.tag = U16(b, body + 24);  // the first two bytes of the sub-format GUID
            }
            const bool pcm = f.tag == kFormatPcm &&
                             (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
            const bool flt = f.tag == kFormatFloat && (f.bits == 32 || f.bits == 64);
            if (!pcm && !flt) {
                ctx.Error(At(body),
                          "unsupported sample format " + std::to_string(f.tag) + " with " +
                              std::to_string(f.bits) +
                              " bits (expected integer PCM of 8/16/24/32 bits or float of 32/64)");
                return nullptr;
            }
            if (f.channels < 1 || f.channels > 8) {
                ctx.Error(At(body + 2),
                          "expected 1 to 8 channels, got " + std::to_string(f.channels));
                return nullptr;
            }
            if (f.sampleRate < 1000 || f.sampleRate > 384000) {
                ctx.Error(At(body + 4), "expected a sample rate of 1000 to 384000 Hz, got " +
                                            std::to_string(f.sampleRate));
                return nullptr;
            }
            // For 16-bit stereo this must be 2 * 2 = 4. The match also guarantees a nonzero
            // divisor for the frame count and samples packed without gaps, as the conversion loop
            // assumes.
            if (f.blockAlign != static_cast<size_t>(f.channels) * static_cast<size_t>(f.bits / 8)) {
                ctx.Error(At(body + 12), "the block size " + std::to_string(f.blockAlign) +
                                             " does not match the channels and bits");
                return nullptr;
            }
            haveFormat = true;
        } else if (Tag(b, chunkAt, "data")) {
            if (!haveFormat) {
                ctx.Error(At(chunkAt), "the data chunk comes before the format chunk");
                return nullptr;
            }
            // Streaming writers often leave the size unset; take what the file holds.
            const size_t usable = std::min(size, left);
            // Rounds down, so a partial last frame is dropped: 10 usable bytes in blocks of 4 make
            // 2 frames.
            const size_t frames = usable / f.blockAlign;
            const size_t bytesPerSample = static_cast<size_t>(f.bits / 8);
            std::vector<float> samples(frames * static_cast<size_t>(f.channels));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = Sample(b, body + i * bytesPerSample, f);
            return std::make_shared<AudioClip>(clipName, f.sampleRate, f.channels,
                                               std::move(samples));
        }
        // A chunk that claims more bytes than remain leaves nothing to step to, so the search ends
        // with the error below.
        if (size > left) break;
        // A 5-byte chunk whose body starts at byte 20 is followed by the next header at 26, not
        // 25. Chunks with other tags are skipped by this same step.
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    ctx.Error(At(b.size()),
              haveFormat ? "the file has no data chunk" : "the file has no format chunk");
    return nullptr;
}
