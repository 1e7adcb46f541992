/*
 * Turns a JSON description of a sound into a mono clip in two stages. The reading stage fills a
 * Layer per list entry, reports problems to the LoadContext and gives a null clip if anything is
 * wrong. The rendering stage has no way to fail, so it relies on the ranges the reading stage
 * enforced. Each layer is split into voices (a tone, a burst or a note, once per repeat) that are
 * added into one sample buffer, which is then scaled as a whole. The rendering can be left to the
 * clip, but the checks run during the load either way.
 */
#include "platform/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/scene/ContentFile.h"
#include "platform/scene/LoadContext.h"

using Json = nlohmann::json;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr size_t kMaxLayers = 256;
constexpr size_t kMaxNotes = 4096;
constexpr int kMaxRepeat = 256;
// What rendering a description may cost, whatever its layers and repeats say: each
// bound alone would allow 256 layers of 256 full-length repeats, hours of work on the
// first play. Eight voices through the longest clip is a second or so to render; the
// shipped sounds use a few seconds of voices (the music 60) and a few dozen notes.
constexpr double kMaxVoiceSeconds = 8 * 60.0;
// Tones, sweeps and noise cannot pass this alone: 256 layers of 256 repeats are exactly 65536
// voices. Only sequences, which count each note of each repeat, can exceed it.
constexpr size_t kMaxVoices = 65536;

enum class Wave { Sine, Square, Triangle, Saw };
enum class LayerKind { Tone, Sweep, Noise, Sequence };

struct Envelope {
    double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.01;
};

struct Note {
    double frequency = 0.0;  // 0 for a rest
    double beats = 1.0;
};

// One checked layer. The initial values are the defaults for absent keys, because the readers
// write a field only when its key is present and valid. Fields that belong to another kind keep
// their defaults.
struct Layer {
    LayerKind kind = LayerKind::Tone;
    Wave wave = Wave::Sine;
    double start = 0.0, duration = 0.0, gain = 1.0;
    double frequency = 440.0, from = 440.0, to = 440.0;
    bool exponential = true;
    bool brown = false;
    uint32_t seed = 1;
    double vibratoRate = 0.0, vibratoDepth = 0.0;
    // In Hz; 0 means no filter. A file cannot write 0, since the reader accepts 1 Hz and up, so
    // leaving the key out is how a filter is switched off.
    double lowpass = 0.0, highpass = 0.0;
    int repeat = 1;
    double every = 0.0, pitchStep = 1.0;
    double tempo = 120.0;
    std::vector<Note> notes;
    Envelope envelope;

    // The length of one repeat in seconds. A sequence has no duration of its own: at tempo 120,
    // notes of 1, 1 and 2 beats give 4 * 60 / 120 = 2 s. Rests count too.
    double InstanceLength() const {
        if (kind != LayerKind::Sequence) return duration;
        double beats = 0.0;
        for (const Note& n : notes) beats += n.beats;
        return beats * 60.0 / tempo;
    }
    // The last repeat ends last because "every" cannot be negative. Start 0.1, every 0.5, repeat 4
    // and duration 0.2 give 0.1 + 1.5 + 0.2 = 1.8 s.
    double End() const { return start + every * (repeat - 1) + InstanceLength(); }
    // The rendering cost rather than the length on the clock: repeats that overlap are counted in
    // full.
    double VoiceSeconds() const { return repeat * InstanceLength(); }
    size_t Voices() const {
        return static_cast<size_t>(repeat) * (kind == LayerKind::Sequence ? notes.size() : 1);
    }
};

std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string (" + j.dump() + ")";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        // The library keeps signed, unsigned and floating numbers as separate types; all of them
        // land here.
        default:
            return "a number (" + j.dump() + ")";
    }
}

// Checked access to JSON fields. Each method reports its own error and returns false, so callers
// join results with "ok &=", which, unlike "&&", still runs the next check and lets one load
// report several mistakes.
class Reader {
public:
    explicit Reader(LoadContext& context) : ctx(context) {}

    // Reports each key of `obj` that is not in `known`, which catches misspelt optional keys that
    // would otherwise be ignored. `obj` must be an object, since iterators over other JSON values
    // have no key; the callers check that first.
    bool Keys(const Json& obj, const std::string& path, std::initializer_list<const char*> known) {
        bool ok = true;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find_if(known.begin(), known.end(),
                             [&](const char* k) { return it.key() == k; }) != known.end())
                continue;
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            ctx.Error(path + "/" + it.key(), "unknown key (known: " + list + ")");
            ok = false;
        }
        return ok;
    }

    // Reads obj[key] into `out` when present; `required` makes a missing key an error.
    bool Number(const Json& obj, const char* key, const std::string& path, double lo, double hi,
                double& out, bool required = false) {
        // This test has to come before obj[key]: on a const object the library does not allow
        // indexing a missing key. An absent optional key counts as success and leaves `out` at its
        // default.
        if (!obj.contains(key)) {
            if (required) ctx.Error(path, std::string("needs \"") + key + "\"");
            return !required;
        }
        const Json& v = obj[key];
        const std::string at = path + "/" + key;
        if (!v.is_number()) {
            ctx.Error(at, "expected a number, got " + Describe(v));
            return false;
        }
        const double d = v.get<double>();
        // Both ends of the range are allowed. On failure `out` keeps its old value, so later
        // checks in the same load go on with the default.
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream range;
            range << lo << " to " << hi;
            ctx.Error(at, "expected a number from " + range.str() + ", got " + v.dump());
            return false;
        }
        out = d;
        return true;
    }

    // Maps a string to one of `names`; an absent key keeps the default in `out`. The list for the
    // error message is built during the search and dropped when a name matches.
    template <typename E>
    bool Choice(const Json& obj, const char* key, const std::string& path,
                std::initializer_list<std::pair<const char*, E>> names, E& out) {
        if (!obj.contains(key)) return true;
        const Json& v = obj[key];
        std::string list;
        for (const auto& [n, e] : names) {
            list += (list.empty() ? "" : ", ") + std::string(n);
            if (v.is_string() && v.get<std::string>() == n) {
                out = e;
                return true;
            }
        }
        ctx.Error(path + "/" + key, "expected one of " + list + ", got " + Describe(v));
        return false;
    }

    LoadContext& ctx;
};

// "C4", "F#5", "Bb3" or a MIDI number; 0 for "rest".
bool NoteFrequency(const Json& v, double& out) {
    double midi = 0.0;
    if (v.is_number()) {
        midi = v.get<double>();
        if (!std::isfinite(midi) || midi < 0 || midi > 127) return false;
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "rest") {
            out = 0.0;
            return true;
        }
        // Semitones above the C of the same octave, indexed by letter from A. Octaves start at C,
        // so A and B hold the highest values.
        static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        // The length check makes s[1] readable below, and the letter check keeps the index inside
        // the table.
        if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
        int semitone = steps[s[0] - 'A'];
        size_t i = 1;
        if (s[i] == '#')
            semitone += 1, ++i;
        else if (s[i] == 'b')
            semitone -= 1, ++i;
        if (i >= s.size()) return false;
        int octave = 0;
        bool negative = false;
        if (s[i] == '-') negative = true, ++i;
        // Exactly one digit must remain, so "C10" and "C4x" are both refused.
        if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return false;
        octave = (s[i] - '0') * (negative ? -1 : 1);
        // "C4" gives (4 + 1) * 12 + 0 = 60, about 261.6 Hz; "Bb3" gives 48 + 11 - 1 = 58. An
        // accidental may cross the octave: "Cb4" is 59, the same as "B3".
        midi = (octave + 1) * 12 + semitone;
    } else {
        return false;
    }
    out = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
    return true;
}

// Keys that are left out keep the Envelope defaults, so a file may set the release alone. Times
// are in seconds and need not fit the note, because NoteEnvelope squeezes them.
bool ReadEnvelope(Reader& r, const Json& j, const std::string& path, Envelope& e) {
    if (!j.is_object()) {
        r.ctx.Error(
            path, "expected {\"attack\", \"decay\", \"sustain\", \"release\"}, got " + Describe(j));
        return false;
    }
    bool ok = r.Keys(j, path, {"attack", "decay", "sustain", "release"});
    ok &= r.Number(j, "attack", path, 0.0, 10.0, e.attack);
    ok &= r.Number(j, "decay", path, 0.0, 10.0, e.decay);
    ok &= r.Number(j, "sustain", path, 0.0, 1.0, e.sustain);
    ok &= r.Number(j, "release", path, 0.0, 10.0, e.release);
    return ok;
}

// The layer's "kind"; false (reported) when it has none that is known.
bool ReadLayerKind(Reader& r, const Json& j, const std::string& path, Layer& l) {
    if (!j.is_object()) {
        r.ctx.Error(path, "expected a layer object, got " + Describe(j));
        return false;
    }
    if (!j.contains("kind")) {
        r.ctx.Error(path, "needs \"kind\" (tone, sweep, noise or sequence)");
        return false;
    }
    return r.Choice<LayerKind>(j, "kind", path,
                               {{"tone", LayerKind::Tone},
                                {"sweep", LayerKind::Sweep},
                                {"noise", LayerKind::Noise},
                                {"sequence", LayerKind::Sequence}},
                               l.kind);
}

// A sequence's "notes"; false (reported) when the list itself is unusable, so nothing more of
// the layer is read. A bad note is reported and clears `ok`.
bool ReadNotes(Reader& r, const Json& j, const std::string& path, double nyquist, Layer& l,
               bool& ok) {
    if (!j.contains("notes") || !j["notes"].is_array() || j["notes"].empty()) {
        r.ctx.Error(path + "/notes", "expected a list of [note, beats], e.g. [[\"C5\", 1]]");
        return false;
    }
    // Checked before the loop so that an oversized list is not walked note by note.
    if (j["notes"].size() > kMaxNotes) {
        r.ctx.Error(path + "/notes", "at most " + std::to_string(kMaxNotes) + " notes");
        return false;
    }
    for (size_t i = 0; i < j["notes"].size(); ++i) {
        const Json& n = j["notes"][i];
        const std::string at = path + "/notes/" + std::to_string(i);
        Note note;
        // The order matters: the list's shape is tested before n[0] and n[1] are read, and the
        // type of the beats before their value. Notes above half the sample rate are refused like
        // a tone's frequency.
        if (!n.is_array() || n.size() != 2 || !NoteFrequency(n[0], note.frequency) ||
            note.frequency > nyquist || !n[1].is_number() || !std::isfinite(n[1].get<double>()) ||
            n[1].get<double>() <= 0.0 || n[1].get<double>() > 64.0) {
            r.ctx.Error(at,
                        "expected [note, beats]: a note such as \"C5\", \"F#4\", \"rest\" or a "
                        "MIDI number 0..127, and beats above 0 up to 64");
            ok = false;
            continue;
        }
        note.beats = n[1].get<double>();
        l.notes.push_back(note);
    }
    return true;
}

// The keys only one kind of layer has, and the check that no other is there. False when
// nothing more of the layer can be read.
bool ReadKindFields(Reader& r, const Json& j, const std::string& path, double nyquist, Layer& l,
                    bool& ok) {
    switch (l.kind) {
        case LayerKind::Tone:
            // The lists of keys differ by kind, so a key that has no effect on this kind is
            // reported instead of being ignored.
            ok &= r.Keys(j, path,
                         {"kind", "start", "duration", "gain", "wave", "frequency", "envelope",
                          "vibrato", "lowpass", "highpass", "repeat", "every", "pitchStep"});
            ok &= r.Number(j, "frequency", path, 20.0, nyquist, l.frequency, true);
            return true;
        case LayerKind::Sweep:
            ok &= r.Keys(
                j, path,
                {"kind", "start", "duration", "gain", "wave", "from", "to", "curve", "envelope",
                 "vibrato", "lowpass", "highpass", "repeat", "every", "pitchStep"});
            ok &= r.Number(j, "from", path, 20.0, nyquist, l.from, true);
            ok &= r.Number(j, "to", path, 20.0, nyquist, l.to, true);
            ok &= r.Choice<bool>(j, "curve", path, {{"linear", false}, {"exponential", true}},
                                 l.exponential);
            return true;
        case LayerKind::Noise:
            ok &= r.Keys(j, path,
                         {"kind", "start", "duration", "gain", "color", "seed", "envelope",
                          "lowpass", "highpass", "repeat", "every"});
            ok &= r.Choice<bool>(j, "color", path, {{"white", false}, {"brown", true}}, l.brown);
            if (j.contains("seed")) {
                double seed = 1;
                ok &= r.Number(j, "seed", path, 0.0, 4294967295.0, seed);
                // The upper bound is the largest 32-bit value, so the cast cannot overflow; a
                // fraction is dropped.
                l.seed = static_cast<uint32_t>(seed);
            }
            return true;
        case LayerKind::Sequence:
            ok &= r.Keys(j, path,
                         {"kind", "start", "gain", "wave", "tempo", "notes", "envelope", "vibrato",
                          "lowpass", "highpass", "repeat", "every"});
            ok &= r.Number(j, "tempo", path, 10.0, 1000.0, l.tempo);
            return ReadNotes(r, j, path, nyquist, l, ok);
    }
    return true;
}

// Timing, level, filters and repeats, which every kind may have.
bool ReadSharedFields(Reader& r, const Json& j, const std::string& path, double nyquist, Layer& l) {
    bool ok = true;
    // A sequence takes its length from its notes and tempo instead.
    if (l.kind != LayerKind::Sequence)
        ok &= r.Number(j, "duration", path, 1e-4, AudioSynth::kMaxSeconds, l.duration, true);
    if (l.kind != LayerKind::Noise)
        ok &= r.Choice<Wave>(j, "wave", path,
                             {{"sine", Wave::Sine},
                              {"square", Wave::Square},
                              {"triangle", Wave::Triangle},
                              {"saw", Wave::Saw}},
                             l.wave);
    ok &= r.Number(j, "start", path, 0.0, AudioSynth::kMaxSeconds, l.start);
    ok &= r.Number(j, "gain", path, 0.0, 1.0, l.gain);
    ok &= r.Number(j, "lowpass", path, 1.0, nyquist, l.lowpass);
    ok &= r.Number(j, "highpass", path, 1.0, nyquist, l.highpass);
    double repeat = 1;
    ok &= r.Number(j, "repeat", path, 1.0, kMaxRepeat, repeat);
    // Number reads doubles, so a whole count has to be checked apart: 2.5 becomes 2, differs from
    // what was read and is reported. If Number failed, `repeat` is still 1 and no second error
    // follows.
    l.repeat = static_cast<int>(repeat);
    if (static_cast<double>(l.repeat) != repeat) {
        r.ctx.Error(path + "/repeat", "expected a whole number of times");
        ok = false;
    }
    // At 0 the repeats start together, and below the duration they overlap; in both cases their
    // samples add up.
    ok &= r.Number(j, "every", path, 0.0, AudioSynth::kMaxSeconds, l.every);
    ok &= r.Number(j, "pitchStep", path, 0.1, 10.0, l.pitchStep);
    return ok;
}

bool ReadVibrato(Reader& r, const Json& v, const std::string& at, Layer& l) {
    if (!v.is_object()) {
        r.ctx.Error(at, "expected {\"rate\": Hz, \"depth\": fraction}, got " + Describe(v));
        return false;
    }
    bool ok = r.Keys(v, at, {"rate", "depth"});
    ok &= r.Number(v, "rate", at, 0.0, 100.0, l.vibratoRate, true);
    ok &= r.Number(v, "depth", at, 0.0, 1.0, l.vibratoDepth, true);
    return ok;
}

// The kind is read first because it decides which keys are allowed. A false result means the
// problem has been reported and the layer, perhaps half filled, must not be rendered.
bool ReadLayer(Reader& r, const Json& j, const std::string& path, int sampleRate, Layer& l) {
    if (!ReadLayerKind(r, j, path, l)) return false;
    // Half the sample rate, the highest frequency the samples can represent, is the upper bound
    // for the layer's frequencies and filters.
    const double nyquist = sampleRate / 2.0;
    bool ok = true;
    if (!ReadKindFields(r, j, path, nyquist, l, ok)) return false;
    ok &= ReadSharedFields(r, j, path, nyquist, l);
    if (j.contains("envelope"))
        ok &= ReadEnvelope(r, j["envelope"], path + "/envelope", l.envelope);
    if (j.contains("vibrato")) ok &= ReadVibrato(r, j["vibrato"], path + "/vibrato", l);
    return ok;
}

// The envelope of one note, tone or burst of `length` seconds; the attack,
// decay and release are squeezed into a note shorter than they are. The
// divisions are made once per note: this runs for every sample.
class NoteEnvelope {
public:
    NoteEnvelope(const Envelope& e, double noteLength)
        : a(e.attack), d(e.decay), rel(e.release), sustain(e.sustain), length(noteLength) {
        const double fixed = a + d + rel;
        // Scales the three stages alike. The defaults (attack 0.005, release 0.01) in a note of
        // 0.006 s give k = 0.4, so 0.002 s of attack and 0.004 s of release. Afterwards the
        // release cannot begin before the decay has ended.
        if (fixed > length && fixed > 0.0) {
            const double k = length / fixed;
            a *= k, d *= k, rel *= k;
        }
        releaseAt = length - rel;
        // A stage of zero length gets 0 here instead of a division by zero; At does not use the
        // value, since its test for that stage cannot hold.
        perA = a > 0.0 ? 1.0 / a : 0.0;
        fallPerD = d > 0.0 ? (1.0 - sustain) / d : 0.0;
        perRel = rel > 0.0 ? 1.0 / rel : 0.0;
    }
    double At(double t) const {
        double level;
        if (t < a)
            level = t * perA;
        else if (t < a + d)
            level = 1.0 - (t - a) * fallPerD;
        else
            level = sustain;
        // Multiplies the level down to 0 at `length`. With no release the note stops at its
        // sustain level.
        if (t > releaseAt && rel > 0.0) level *= std::max(0.0, (length - t) * perRel);
        return level;
    }

private:
    double a, d, rel, sustain, length, releaseAt;
    double perA, fallPerD, perRel;
};

// sin(2 pi turns), to about 1e-9 (a float sample holds 6e-8), for a phase
// that changes from sample to sample. The turn is brought into a quarter wave,
// then a Taylor series.
inline double SineOfTurns(double turns) {
    // Takes off whole turns, then mirrors the outer quarters, where the sine repeats: 0.4 turns
    // becomes 0.1, which has the same sine. The series needs this small range to reach its
    // accuracy.
    double x = turns - std::floor(turns + 0.5);  // -0.5 .. 0.5
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double a = x * kTwoPi, a2 = a * a;
    // Evaluated from the highest power down; multiplying by -a2 each time gives the alternating
    // signs.
    double p = 1.0 / 6227020800.0;  // 1/13!
    p = p * -a2 + 1.0 / 39916800.0;
    p = p * -a2 + 1.0 / 362880.0;
    p = p * -a2 + 1.0 / 5040.0;
    p = p * -a2 + 1.0 / 120.0;
    p = p * -a2 + 1.0 / 6.0;
    p = p * -a2 + 1.0;
    return a * p;
}

// sin(2 pi k step) for k = 0, 1, 2...: a point turned by the same angle each
// sample, two multiplications instead of a sine. Over a minute of samples the
// rounding stays below 1e-9.
class SineSeries {
public:
    explicit SineSeries(double step) : c(std::cos(kTwoPi * step)), s(std::sin(kTwoPi * step)) {}
    double Next() {
        const double out = y;
        // Both new coordinates need the old x and y, so turnedY is held back until x has been
        // updated.
        const double turnedY = y * c + x * s;
        x = x * c - y * s;
        y = turnedY;
        return out;
    }

private:
    double c, s;
    double x = 1.0, y = 0.0;
};

// Two one-pole smoothers in a row: the first is the low-pass, and the second follows its result so
// that subtracting it leaves the high-pass. A 1000 Hz low-pass at 22050 Hz moves 1 - exp(-0.285),
// about 0.25, of the way to the input per sample. A factor of 1 passes the input through, and a
// factor of 0 subtracts nothing.
class Filter {
public:
    Filter(double lowHz, double highHz, int rate)
        : low(lowHz > 0 ? 1.0 - std::exp(-kTwoPi * lowHz / rate) : 1.0),
          high(highHz > 0 ? 1.0 - std::exp(-kTwoPi * highHz / rate) : 0.0) {}
    double Run(double x) {
        lowState += low * (x - lowState);
        highState += high * (lowState - highState);
        return lowState - highState;
    }

private:
    double low, high;
    double lowState = 0.0, highState = 0.0;
};

// The raw wave of a tone or sweep, sample by sample; `wave` maps a phase in
// turns to -1..1. Apart for each wave so the loop carries no switch.
template <typename WaveFn>
void Oscillate(const Layer& l, double pitch, double base, double length, double secondsPerSample,
               double* x, size_t count, WaveFn wave) {
    double phase = 0.0;
    const double steadyStep = base * pitch * secondsPerSample;
    if (l.kind != LayerKind::Sweep && l.vibratoDepth <= 0.0) {
        for (size_t i = 0; i < count; ++i) {
            x[i] = wave(phase);
            phase += steadyStep;
            // Keeps the phase in 0..1, which the wave functions expect. The floor also handles
            // steps of more than one turn.
            if (phase >= 1.0) phase -= std::floor(phase);
        }
        return;
    }
    SineSeries vibrato(l.vibratoRate * secondsPerSample);
    // Defined for each kind: a sweep's ends are at least 20 Hz, and other kinds have the equal
    // defaults, which give 0.
    const double logRatio = std::log(l.to / l.from);
    for (size_t i = 0; i < count; ++i) {
        double f = base;
        if (l.kind == LayerKind::Sweep) {
            const double t = static_cast<double>(i) * secondsPerSample;
            const double u = std::min(1.0, t / length);
            // Halfway from 440 to 1760 Hz the exponential curve is at 880, an even rise in pitch,
            // while the linear one is at 1100.
            f = l.exponential ? l.from * std::exp(u * logRatio) : l.from + (l.to - l.from) * u;
        }
        f *= pitch;
        const double wobble = vibrato.Next();
        // A depth of 0.02 swings 440 Hz between about 431.2 and 448.8.
        if (l.vibratoDepth > 0.0) f *= 1.0 + l.vibratoDepth * wobble;
        x[i] = wave(phase);
        // Adding up the phase keeps the wave continuous while the frequency changes; computing it
        // from the time and the current frequency would make it jump.
        phase += f * secondsPerSample;
        if (phase >= 1.0 || phase < 0.0) phase -= std::floor(phase);
    }
}

// One tone, sweep or noise burst of `length` seconds added into `out` from
// `first`: the raw wave, then the filters, then the envelope and gain, each
// as its own pass over `scratch` (a clip of music is a million samples).
void RenderVoice(const Layer& l, double pitch, double base, double length, uint32_t seed,
                 size_t first, int rate, std::vector<float>& out, std::vector<double>& scratch) {
    const size_t wanted = static_cast<size_t>(std::ceil(length * rate));
    // The start is rounded and the length rounded up, so a voice can reach past the buffer.
    // Starting at sample 0.5 with 2.1 samples, the clip has 3 frames, but the voice wants 3 from
    // index 1; the last one is cut.
    const size_t count = first < out.size() ? std::min(wanted, out.size() - first) : 0;
    const double secondsPerSample = 1.0 / rate;
    // The buffer is reused from voice to voice. Old values may remain, but each sample is written
    // below before it is read.
    scratch.resize(count);
    double* x = scratch.data();

    if (l.kind == LayerKind::Noise) {
        uint32_t noise = seed ? seed : 1;
        double brown = 0.0;
        for (size_t i = 0; i < count; ++i) {
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits, mapped to -1 up to just under 1.
            const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            if (l.brown) {
                // Each value is the previous one plus a small random step, which favours low
                // frequencies. The factor pulls it back towards 0, and the clamp bounds it, so the
                // sample below stays within about 2.5 either way.
                brown = std::clamp(brown + white * 0.08, -1.0, 1.0) * 0.998;
                x[i] = brown * 2.5;
            } else {
                x[i] = white;
            }
        }
    } else {
        switch (l.wave) {
            case Wave::Sine:
                // At a steady frequency the cheaper turning point can replace the sine computed
                // for each sample.
                if (l.kind != LayerKind::Sweep && l.vibratoDepth <= 0.0) {
                    SineSeries sine(base * pitch * secondsPerSample);
                    for (size_t i = 0; i < count; ++i) x[i] = sine.Next();
                } else {
                    Oscillate(l, pitch, base, length, secondsPerSample, x, count,
                              [](double p) { return SineOfTurns(p); });
                }
                break;
            case Wave::Square:
                Oscillate(l, pitch, base, length, secondsPerSample, x, count,
                          [](double p) { return p < 0.5 ? 1.0 : -1.0; });
                break;
            case Wave::Triangle:
                Oscillate(l, pitch, base, length, secondsPerSample, x, count,
                          [](double p) { return 4.0 * std::fabs(p - 0.5) - 1.0; });
                break;
            case Wave::Saw:
                Oscillate(l, pitch, base, length, secondsPerSample, x, count,
                          [](double p) { return 2.0 * p - 1.0; });
                break;
        }
    }

    if (l.lowpass > 0.0 || l.highpass > 0.0) {
        Filter filter(l.lowpass, l.highpass, rate);
        for (size_t i = 0; i < count; ++i) x[i] = filter.Run(x[i]);
    }

    // The envelope comes after the filters so that the release fades the filtered sound.
    const NoteEnvelope envelope(l.envelope, length);
    float* dest = out.data() + first;
    for (size_t i = 0; i < count; ++i)
        dest[i] += static_cast<float>(x[i] * l.gain *
                                      envelope.At(static_cast<double>(i) * secondsPerSample));
}

void RenderLayer(const Layer& l, int rate, std::vector<float>& out, std::vector<double>& scratch) {
    double pitch = 1.0;
    // The pitch multiplies up: a pitchStep of 1.5 plays three repeats at 1, 1.5 and 2.25 times the
    // frequency.
    for (int k = 0; k < l.repeat; ++k, pitch *= l.pitchStep) {
        const double start = l.start + l.every * k;
        if (l.kind == LayerKind::Sequence) {
            // Kept in seconds and rounded only where a voice starts, so rounding errors do not add
            // up along the tune. Rests render nothing but still move it on.
            double at = start;
            for (const Note& n : l.notes) {
                const double length = n.beats * 60.0 / l.tempo;
                if (n.frequency > 0.0)
                    RenderVoice(l, pitch, n.frequency, length, 0,
                                static_cast<size_t>(std::llround(at * rate)), rate, out, scratch);
                at += length;
            }
        } else {
            // Each repeat of a noise layer gets the next seed, so the bursts differ from each
            // other and yet come out the same on each render.
            RenderVoice(l, pitch, l.frequency, l.duration, l.seed + static_cast<uint32_t>(k),
                        static_cast<size_t>(std::llround(start * rate)), rate, out, scratch);
        }
    }
}

}  // namespace

AudioClipRef AudioSynth::Build(const Json& j, const std::string& clipName, LoadContext& ctx,
                               bool deferRender) {
    Reader r(ctx);
    if (!j.is_object()) {
        ctx.Error("", "expected {\"layers\": [...]} at the top, got " + Describe(j));
        return nullptr;
    }
    bool ok = r.Keys(j, "", {"sampleRate", "gain", "layers"});
    double rate = 22050, gain = 1.0;
    ok &= r.Number(j, "sampleRate", "", 8000, 48000, rate);
    ok &= r.Number(j, "gain", "", 0.0, 1.0, gain);
    // A fractional rate is cut to a whole number here, before any layer is read, so the frequency
    // limits and the rendering use the same rate.
    const int sampleRate = static_cast<int>(rate);
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
        ctx.Error("/layers", "expected a list of at least one layer");
        return nullptr;
    }
    const Json& list = j["layers"];
    if (list.size() > kMaxLayers) {
        ctx.Error("/layers", "at most " + std::to_string(kMaxLayers) + " layers");
        return nullptr;
    }
    std::vector<Layer> layers(list.size());
    double end = 0.0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/layers/" + std::to_string(i);
        // A bad layer does not end the loop, so the layers after it are checked in the same load.
        if (!ReadLayer(r, list[i], path, sampleRate, layers[i])) {
            ok = false;
            continue;
        }
        if (layers[i].End() > kMaxSeconds) {
            ctx.Error(path, "the layer ends after " + std::to_string(layers[i].End()) +
                                " s; a clip is at most " +
                                std::to_string(static_cast<int>(kMaxSeconds)) + " s long");
            ok = false;
        }
        end = std::max(end, layers[i].End());
    }
    if (!ok) return nullptr;
    double voiceSeconds = 0.0;
    size_t voices = 0;
    // Only worked out once all layers are valid, since it uses their repeats, notes and tempo.
    for (const Layer& l : layers) voiceSeconds += l.VoiceSeconds(), voices += l.Voices();
    if (voiceSeconds > kMaxVoiceSeconds || voices > kMaxVoices) {
        std::ostringstream what;
        what << "the layers sound for " << voiceSeconds << " s in " << voices
             << " voices (tones, bursts, notes and their repeats); a description is at most "
             << kMaxVoiceSeconds << " s in " << kMaxVoices << " voices";
        ctx.Error("/layers", what.str());
        return nullptr;
    }

    // Known without rendering, so a deferred clip can tell its length at once. The rendered buffer
    // has the same number of frames.
    const size_t frames = static_cast<size_t>(std::ceil(end * sampleRate));
    // Owns all it needs, because a deferred clip may call it long after Build has returned and the
    // JSON is gone.
    auto render = [layers = std::move(layers), frames, sampleRate, gain] {
        std::vector<float> samples(frames, 0.0f);
        std::vector<double> scratch;
        for (const Layer& l : layers) RenderLayer(l, sampleRate, samples, scratch);
        float peak = 0.0f;
        for (float& s : samples) {
            s *= static_cast<float>(gain);
            peak = std::max(peak, std::fabs(s));
        }
        // Overlapping voices can add up beyond 1. A peak of 1.4 scales everything by 0.7, which
        // keeps the balance between layers instead of clipping the loud parts. Quieter clips are
        // not raised.
        if (peak > 0.98f)
            for (float& s : samples) s *= 0.98f / peak;
        return samples;
    };
    if (deferRender) return std::make_shared<AudioClip>(clipName, sampleRate, 1, frames, render);
    return std::make_shared<AudioClip>(clipName, sampleRate, 1, render());
}

// A file that cannot be read or parsed is reported here and gives null. This happens during the
// call even with deferRender, which puts off only the computing of samples.
AudioClipRef AudioSynth::ReadFile(const std::filesystem::path& file, const std::string& clipName,
                                  LoadContext& ctx, bool deferRender) {
    std::string text, why;
    if (!ContentFile::ReadText(file, text, why)) {
        ctx.Error("", "cannot read the file: " + why);
        return nullptr;
    }
    Json j;
    if (ContentReadError error; !ContentFile::ParseJson(text, j, error)) {
        ctx.Error(error.jsonPath, error.message);
        return nullptr;
    }
    return Build(j, clipName, ctx, deferRender);
}
