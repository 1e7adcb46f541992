// Clips from WAV files and from synth descriptions, and the clip library that finds them by name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestWorld.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioWavReader.h"
#include "platform/scene/LoadContext.h"

namespace {

// Builds sounds in memory or on disk and checks the clips made from them. WAV bytes are put
// together by the little-endian writers below and go through AudioWavReader, while JSON
// descriptions go through AudioSynth; both helpers return the clip with the errors gathered in a
// LoadContext. The library tests write files into the world's content/sounds folder and then ask
// AudioSystem for them by name. A refused input gives an empty clip and errors that name the
// place.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, which keeps the whole number little-endian whatever the host's own byte order
// is.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four bytes, so t must have at least four. For the literal "abc" the fourth is its
// terminating zero, which serves as the pad byte.
void PutTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// A RIFF/WAVE file with a "fmt " chunk and a "data" chunk holding `data`.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, bool extensible = false) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // readers must not trust it
    PutTag(b, "WAVE");
    PutTag(b, "LIST");  // an unknown chunk of odd size, padded
    // The size counts the three bytes without the pad. A reader that skips only three would look
    // for the next chunk one byte too early.
    Put32(b, 3);
    PutTag(b, "abc");  // three bytes and the pad
    PutTag(b, "fmt ");
    // The extended form has the 16 basic bytes, a 2-byte length and the 22 bytes which that length
    // announces.
    Put32(b, extensible ? 40 : 16);
    // In the extended form this tag only says that the real format comes later, in the first two
    // bytes of the sub-format.
    Put16(b, extensible ? 0xFFFE : format);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, for example 22050 * 2 * 16 / 8 = 88200 for 16-bit stereo.
    Put32(b, rate * channels * bits / 8);
    Put16(b, static_cast<uint16_t>(channels * bits / 8));
    Put16(b, bits);
    if (extensible) {
        // The count of bytes after this field: 2 for the valid bits, 4 for the channel mask and 16
        // for the sub-format.
        Put16(b, 22);
        Put16(b, bits);
        Put32(b, 0);
        Put16(b, format);
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    PutTag(b, "data");
    // The true size, even when it is odd or not a whole number of frames. Nothing is added after
    // the data, so the payload is the end of the file, which lets tests find fields by counting
    // back from there.
    Put32(b, static_cast<uint32_t>(data.size()));
    for (uint8_t x : data) b.push_back(x);
    return b;
}

// Holds both outcomes of a build, so a test can check that a refused input has no clip and also
// why.
struct Parsed {
    AudioClipRef clip;
    std::vector<ContentError> errors;
};

Parsed ParseWav(const std::vector<uint8_t>& bytes) {
    // This name comes back as the file of each error.
    LoadContext ctx("t.wav");
    Parsed p;
    p.clip = AudioWavReader::Parse(bytes, "t", ctx);
    // Copied out, because the context ends with this function.
    p.errors = ctx.Errors();
    return p;
}

Parsed Synth(const std::string& json) {
    LoadContext ctx("s.json");
    Parsed p;
    // parse throws on text that is not JSON, so the cases must be well formed and wrong only in
    // their content.
    p.clip = AudioSynth::Build(nlohmann::json::parse(json), "s", ctx);
    p.errors = ctx.Errors();
    return p;
}

// Counts rising zero crossings per second over the middle of the clip.
double Frequency(const AudioClip& c) {
    const auto& s = c.Samples();
    // Looks at the middle half only, so that a fade at either end does not disturb the count.
    size_t from = s.size() / 4, to = 3 * s.size() / 4, rises = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++rises;
    // Rises divided by the seconds looked at. For 0.5 s at 16000 Hz the window is 4000 frames, and
    // 110 rises give 110 * 16000 / 4000 = 440. One rise more or less moves the result by 4 Hz, so
    // tolerances must be wider than that.
    return static_cast<double>(rises) * c.SampleRate() / static_cast<double>(to - from);
}

}  // namespace

TEST(AudioWavReader, DecodesEachSampleFormat) {
    // Each format carries the same two frames of a stereo pair: (+half, -half), (0, full negative).
    struct Case {
        const char* name;
        uint16_t format, bits;
        bool extensible;
        std::vector<uint8_t> data;
    };
    // Takes the bits of each float through memcpy and writes them with Put32, so the bytes are
    // little-endian on every host.
    auto f32 = [](std::initializer_list<float> v) {
        std::vector<uint8_t> d;
        for (float x : v) {
            uint32_t r;
            std::memcpy(&r, &x, 4);
            Put32(d, r);
        }
        return d;
    };
    // All rows must decode to the same four numbers. 8-bit samples are unsigned around 128, so 192
    // becomes (192 - 128) / 128 = 0.5, while the wider integer formats are signed.
    const Case cases[] = {
        {"8-bit", 1, 8, false, {192, 64, 128, 0}},
        {"16-bit", 1, 16, false, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x80}},
        {"24-bit", 1, 24, false, {0, 0, 0x40, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0x80}},
        {"32-bit", 1, 32, false, {0, 0, 0, 0x40, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {"float", 3, 32, false, f32({0.5f, -0.5f, 0.0f, -1.0f})},
        {"extensible 16-bit", 1, 16, true, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = ParseWav(Wav(c.format, 2, 22050, c.bits, c.data, c.extensible));
        ASSERT_TRUE(p.clip) << (p.errors.empty() ? "" : p.errors[0].ToString());
        EXPECT_EQ(p.clip->Channels(), 2);
        EXPECT_EQ(p.clip->SampleRate(), 22050);
        // A frame holds one sample for each channel, so four samples in stereo are two frames.
        ASSERT_EQ(p.clip->Frames(), 2u);
        const auto& s = p.clip->Samples();
        EXPECT_NEAR(s[0], 0.5f, 1e-6);
        EXPECT_NEAR(s[1], -0.5f, 1e-6);
        EXPECT_NEAR(s[2], 0.0f, 1e-6);
        EXPECT_NEAR(s[3], -1.0f, 1e-6);
    }
}

TEST(AudioWavReader, TakesWhatATruncatedDataChunkHolds) {
    // A mono 16-bit frame takes two bytes, so the fifth byte cannot make a frame and is dropped
    // without failing the clip.
    std::vector<uint8_t> b = Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0xC0, 0x11});  // 2.5 frames
    const Parsed p = ParseWav(b);
    ASSERT_TRUE(p.clip);
    EXPECT_EQ(p.clip->Frames(), 2u);
    // A streaming writer's unset size: the data runs to the end of the file.
    b = Wav(1, 1, 8000, 16, {0x00, 0x40, 0x00, 0xC0});
    // With four bytes of samples at the end, the four bytes before them are the data chunk's size
    // field, which is set to all ones here.
    for (size_t i = b.size() - 8; i < b.size() - 4; ++i) b[i] = 0xFF;
    const Parsed q = ParseWav(b);
    ASSERT_TRUE(q.clip);
    EXPECT_EQ(q.clip->Frames(), 2u);
}

TEST(AudioWavReader, RefusesBrokenFilesWithThePlace) {
    std::vector<uint8_t> good = Wav(1, 1, 8000, 16, {0, 0});
    // The last ten bytes are the 8-byte data header and one 2-byte sample, so nothing after the
    // fmt chunk remains.
    std::vector<uint8_t> noData(good.begin(), good.end() - 10);  // cut inside the data header
    std::vector<uint8_t> shortFmt = good;
    // The LIST chunk takes 8 bytes of header, 3 of content and 1 of padding, so the fmt body
    // starts at byte 32.
    const size_t fmtBody = 12 + 12 + 8;  // after the RIFF header, the LIST chunk and the fmt header
    shortFmt.resize(fmtBody + 8);        // the fmt header claims 16 bytes that are not there
    std::vector<uint8_t> badAlign = Wav(1, 2, 8000, 16, {0, 0, 0, 0});
    // Block align follows format (2), channels (2), rate (4) and byte rate (4), hence offset 12.
    // Two channels of 16 bits need 4, so 3 contradicts the other fields.
    badAlign[fmtBody + 12] = 3;  // block align
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {"empty", {}, "not a WAV file"},
        {"no data", noData, "no data chunk"},
        {"cut format", shortFmt, "cut short"},
        {"mu-law", Wav(7, 1, 8000, 8, {0}), "unsupported sample format"},
        {"12 bits", Wav(1, 1, 8000, 12, {0, 0}), "unsupported sample format"},
        {"no channels", Wav(1, 0, 8000, 16, {}), "channels"},
        {"9 channels", Wav(1, 9, 8000, 16, std::vector<uint8_t>(18)), "channels"},
        {"rate 10 Hz", Wav(1, 1, 10, 16, {0, 0}), "sample rate"},
        {"block size", badAlign, "block size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = ParseWav(c.bytes);
        EXPECT_FALSE(p.clip);
        // Reading stops at the first problem, so each file gives one error.
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_EQ(p.errors[0].file, "t.wav");
        // rfind with position 0 matches only at the start, so this checks that the place is given
        // as a byte offset.
        EXPECT_EQ(p.errors[0].jsonPath.rfind("byte ", 0), 0u) << p.errors[0].jsonPath;
        EXPECT_NE(p.errors[0].message.find(c.message), std::string::npos) << p.errors[0].message;
    }
}

TEST(AudioSynth, ToneHasItsPitchLengthAndEnvelope) {
    const Parsed p = Synth(R"({"sampleRate": 16000, "layers": [
        {"kind": "tone", "frequency": 440, "duration": 0.5,
         "envelope": {"attack": 0.1, "decay": 0, "sustain": 1, "release": 0.1}}]})");
    ASSERT_TRUE(p.clip);
    EXPECT_EQ(p.clip->SampleRate(), 16000);
    EXPECT_EQ(p.clip->Channels(), 1);
    EXPECT_NEAR(p.clip->Length(), 0.5, 1e-3);
    EXPECT_NEAR(Frequency(*p.clip), 440.0, 5.0);
    const auto& s = p.clip->Samples();
    // Largest absolute sample between two times in seconds. The factor 16000 must match the
    // sampleRate in the JSON above, and the end time must not pass the clip's 0.5 s, since
    // indexing is not checked.
    auto peakIn = [&](double from, double to) {
        float m = 0;
        for (size_t i = static_cast<size_t>(from * 16000); i < static_cast<size_t>(to * 16000); ++i)
            m = std::max(m, std::fabs(s[i]));
        return m;
    };
    // The attack lasts 0.1 s, so after 0.01 s the level is only about a tenth; 0.15 leaves some
    // room. The release at the end mirrors it.
    EXPECT_LT(peakIn(0.0, 0.01), 0.15f);  // rising
    EXPECT_GT(peakIn(0.2, 0.3), 0.9f);    // sustained
    EXPECT_LT(peakIn(0.49, 0.5), 0.15f);  // released
}

TEST(AudioSynth, LayersSweepsNoiseSequencesAndRepeats) {
    // A sweep ends near its target pitch.
    const Parsed up =
        Synth(R"({"layers": [{"kind": "sweep", "from": 200, "to": 2000, "duration": 1.0}]})");
    ASSERT_TRUE(up.clip);
    const auto& s = up.clip->Samples();
    size_t rises = 0;
    // 2205 samples are a tenth of a second at the default rate of 22050, so ten times the rises is
    // the pitch. Over that stretch the sweep is still on its way to 2000, hence a target a little
    // lower and a wide tolerance.
    for (size_t i = s.size() - 2205; i < s.size(); ++i) rises += s[i - 1] < 0 && s[i] >= 0;
    EXPECT_NEAR(rises * 10.0, 1900.0, 150.0);

    // The same noise seed gives the same clip; another seed another one.
    const char* noise = R"({"layers": [{"kind": "noise", "duration": 0.1, "seed": %d}]})";
    // Filled from the noise format above with the seed as the only difference, so a change in the
    // samples can come only from the seed.
    char a[200], b[200];
    std::snprintf(a, sizeof a, noise, 3);
    std::snprintf(b, sizeof b, noise, 4);
    EXPECT_EQ(Synth(a).clip->Samples(), Synth(a).clip->Samples());
    EXPECT_NE(Synth(a).clip->Samples(), Synth(b).clip->Samples());

    // Four beats at 120 per minute, starting 0.5 s in, and a beep repeated three times every 0.4 s.
    const Parsed seq = Synth(R"({"layers": [
        {"kind": "sequence", "start": 0.5, "tempo": 120, "notes": [["C5", 1], ["rest", 1], [72, 2]]},
        {"kind": "tone", "frequency": 1000, "duration": 0.1, "repeat": 3, "every": 0.4}]})");
    ASSERT_TRUE(seq.clip);
    // The notes last 1 + 1 + 2 = 4 beats of 0.5 s, and the start adds 0.5 s. The beeps end at 2 *
    // 0.4 + 0.1 = 0.9 s, so the sequence sets the length. The rest counts as time too.
    EXPECT_NEAR(seq.clip->Length(), 2.5, 1e-3);
    EXPECT_LE(seq.clip->Peak(), 0.98f + 1e-6f);  // the two layers overlap and are scaled to fit
}

TEST(AudioSynth, ReportsEachMistakeWithItsPath) {
    // path points into the JSON, and is empty when the document as a whole is wrong. message is a
    // fragment of the expected text.
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    } cases[] = {
        {R"([1])", "", "expected {\"layers\""},
        {R"({"layers": []})", "/layers", "at least one layer"},
        {R"({"layers": [{"kind": "tone", "duration": 1}]})", "/layers/0", "needs \"frequency\""},
        {R"({"layers": [{"kind": "bell", "duration": 1}]})", "/layers/0/kind",
         "expected one of tone"},
        {R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 1, "wave": "pulse"}]})",
         "/layers/0/wave", "expected one of sine"},
        {R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 1, "colour": 1}]})",
         "/layers/0/colour", "unknown key"},
        {R"({"sampleRate": 100, "layers": [{"kind": "noise", "duration": 1}]})", "/sampleRate",
         "from 8000 to 48000"},
        {R"({"layers": [{"kind": "tone", "frequency": 20000, "duration": 1}]})",
         "/layers/0/frequency", "from 20 to 11025"},
        {R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 59, "start": 2}]})",
         "/layers/0", "at most 60 s"},
        {R"({"layers": [{"kind": "noise", "duration": 1, "repeat": 2.5}]})", "/layers/0/repeat",
         "whole number"},
        {R"({"layers": [{"kind": "sequence", "notes": [["H2", 1]]}]})", "/layers/0/notes/0",
         "expected [note, beats]"},
        {R"({"layers": [{"kind": "sequence", "notes": [["C4", 0]]}]})", "/layers/0/notes/0",
         "beats above 0"},
        {R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 1, "envelope": {"sustain": 2}}]})",
         "/layers/0/envelope/sustain", "from 0 to 1"},
        // Each layer within its bounds, but rendering them all would take hours.
        {R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 60, "repeat": 256}]})",
         "/layers", "at most 480 s in 65536 voices"},
        {R"({"layers": [{"kind": "noise", "duration": 0.01, "repeat": 17, "every": 0},
                        {"kind": "tone", "frequency": 440, "duration": 60, "repeat": 8}]})",
         "/layers", "sound for 480.17 s"},
    };
    // Several limits come from sums: a start of 2 s plus 59 s passes 60 s, and 17 * 0.01 + 8 * 60
    // = 480.17 s passes the total of 480 s. The frequency limit of 11025 is half the default
    // sample rate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Parsed p = Synth(c.json);
        EXPECT_FALSE(p.clip);
        // Stops before errors[0] is read from an empty list. Only the first error is compared, so
        // more may follow it.
        ASSERT_FALSE(p.errors.empty());
        EXPECT_EQ(p.errors[0].jsonPath, c.path);
        EXPECT_NE(p.errors[0].message.find(c.message), std::string::npos) << p.errors[0].message;
    }
}

TEST(AudioSynth, RefusesNotesBeyondTheVoiceBoundButTakesItsEdge) {
    // Short notes, repeated: the time is small, the count of voices is what is bounded.
    const auto sequence = [](int repeat) {
        std::string notes;
        // 4096 notes, with a comma before each but the first. At tempo 1000 a note of 0.001 beats
        // lasts 0.00006 s, so even 17 passes sound for only about 4 s and the limit on time stays
        // out of play.
        for (int i = 0; i < 4096; ++i) notes += std::string(i ? "," : "") + "[\"C5\", 0.001]";
        return R"({"layers": [{"kind": "sequence", "tempo": 1000, "every": 0.1, "repeat": )" +
               std::to_string(repeat) + R"(, "notes": [)" + notes + "]}]}";
    };
    // 16 * 4096 = 65536 voices is exactly the bound and still accepted; one more repeat gives
    // 69632.
    EXPECT_TRUE(Synth(sequence(16)).clip);
    const Parsed p = Synth(sequence(17));
    EXPECT_FALSE(p.clip);
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_NE(p.errors[0].message.find("in 69632 voices"), std::string::npos)
        << p.errors[0].message;
}

class AudioLibrary : public ::testing::Test {
protected:
    // Puts a file where the library looks for clips. Binary mode keeps WAV bytes unchanged, and
    // the temporary stream closes at the end of the statement, so the file is complete before a
    // lookup follows.
    void Write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories(world.Dir() / "content" / "sounds");
        std::ofstream(world.Dir() / "content" / "sounds" / file, std::ios::binary) << text;
    }
    // A fixture member, so each test starts with a new world; Write uses its directory.
    TestWorld world;
};

TEST_F(AudioLibrary, FindsClipsByNameOnceAndKeepsThem) {
    Write("beep.json", R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 0.1}]})");
    const std::vector<uint8_t> wav = Wav(1, 1, 8000, 16, {0, 0x40, 0, 0x40});
    // Built from a range and not from a C string, so the zero bytes in the header do not cut it
    // short.
    Write("pcm.wav", std::string(wav.begin(), wav.end()));
    AudioSystem& audio = AudioSystem::Get();
    const AudioClipRef beep = audio.FindClip("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->Name(), "beep");
    EXPECT_EQ(audio.FindClip("beep"), beep);  // the same clip, not a second read
    ASSERT_TRUE(audio.FindClip("pcm"));
    EXPECT_EQ(audio.FindClip("pcm")->Frames(), 2u);
}

TEST_F(AudioLibrary, NamesThatCannotBeUsedAreErrors) {
    Write("twice.json", R"({"layers": [{"kind": "noise", "duration": 0.1}]})");
    // Shares its name with twice.json, and that alone makes a lookup fail. The four letters are
    // also no complete WAV file.
    Write("twice.wav", "RIFF");
    Write("broken.json", R"({"layers": [{"kind": "tone", "duration": 0.1}]})");
    // 1e309 is beyond what a double can hold, so this checks that the number is reported and not
    // turned into infinity.
    Write("loud.json", R"({"gain": 1e309, "layers": [{"kind": "noise", "duration": 0.1}]})");
    // A valid description outside the sounds folder: "../secret/x" has to be refused for its name,
    // as the file itself exists and could be built.
    std::filesystem::create_directories(world.Dir() / "content" / "secret");
    std::ofstream(world.Dir() / "content" / "secret" / "x.json")
        << R"({"layers": [{"kind": "noise", "duration": 0.1}]})";
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing", "no clip 'missing'"},
        {"twice", "has two files"},
        {"broken", "broken.json: /layers/0: needs \"frequency\""},
        {"loud", "loud.json: /gain: the number 1e309 is too large"},
        {"../secret/x", "is not a clip name"},
        {"/etc/passwd", "is not a clip name"},
        {"", "is not a clip name"},
    };
    AudioSystem& audio = AudioSystem::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(audio.FindClip(c.name, &why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
        std::string again;
        // A second lookup must give the same reason as the first, so a failed name is not
        // forgotten or reported differently.
        audio.FindClip(c.name, &again);
        EXPECT_EQ(again, why);
    }
    std::vector<ContentError> errors;
    // Loading goes on after a failure, so one call reports the mistakes of all the files.
    EXPECT_FALSE(audio.LoadAll(errors));
    EXPECT_EQ(errors.size(), 4u);  // twice.json, twice.wav, broken.json, loud.json
}

TEST_F(AudioLibrary, SceneFieldsNameClipsAndReportUnknownOnes) {
    Write("beep.json", R"({"layers": [{"kind": "tone", "frequency": 440, "duration": 0.1}]})");
    world.WriteScene("Good", R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": "beep", "playOnAwake": false}}]}]})");
    // A scene that names an existing clip loads, which shows that the failure below comes from the
    // fields and not from the component.
    ASSERT_TRUE(world.LoadScene("Good"));
    world.WriteScene("Bad", R"({"objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"clip": "boop", "volume": 1.5}}]}]})");
    std::vector<ContentError> errors;
    EXPECT_FALSE(world.LoadScene("Bad", &errors));
    ASSERT_EQ(errors.size(), 1u);  // checks run once the fields read cleanly
    EXPECT_EQ(errors[0].jsonPath, "/objects/0/components/0/fields/clip");
    EXPECT_NE(errors[0].message.find("no clip 'boop'"), std::string::npos);
}
