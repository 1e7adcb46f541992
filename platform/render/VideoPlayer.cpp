/*
 * Paints the built-in clips pixel by pixel and runs each player's clock. Update moves `time` on,
 * FrameIndex turns it into a frame number, and RenderFrame paints that frame from the clip name
 * and number alone, so the same pair gives the same picture. Play, Pause and Stop set the two
 * flags that decide whether the clock runs and whether a frame is shown. Enabling or disabling a
 * player changes the engine's list and marks the frame's copies as stale.
 */
#include "platform/render/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderLists.h"
#include "platform/scene/ComponentList.h"
#include "platform/scene/Engine.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(VideoPlayer);

namespace {

struct Rgb {
    float r, g, b;
};

void Put(std::vector<uint8_t>& px, int x, int y, Rgb c) {
    // Shapes drift past the edges, so pixels outside the picture are dropped here; without this
    // they would write into another row or outside the buffer.
    if (x < 0 || y < 0 || x >= VideoPlayer::kWidth || y >= VideoPlayer::kHeight) return;
    const size_t i = (static_cast<size_t>(y) * VideoPlayer::kWidth + static_cast<size_t>(x)) * 4;
    // Clamped first, as a colour sum may leave 0 to 1; adding 0.5 rounds to the nearest step, so
    // 0.5 becomes 128.
    px[i] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.0f + 0.5f);
    px[i + 1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.0f + 0.5f);
    px[i + 2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.0f + 0.5f);
    px[i + 3] = 255;
}

void Disc(std::vector<uint8_t>& px, float cx, float cy, float radius, Rgb c) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius) + 1; ++y)
        for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius) + 1; ++x) {
            // A pixel is judged by its centre: with `cx` 130 and radius 10, column 139 lies 9.5
            // away and can be in, column 140 lies 10.5 away and is out.
            const float dx = static_cast<float>(x) + 0.5f - cx,
                        dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) Put(px, x, y, c);
        }
}

// A children's cartoon: a sky that slowly warms, rolling hills, a sun, a
// drifting cloud and a ball that bounces across the field.
void Cartoon(double t, std::vector<uint8_t>& px) {
    const int w = VideoPlayer::kWidth, h = VideoPlayer::kHeight;
    // Swings between 0 and 1, once in about 15.7 seconds.
    const float warm = 0.5f + 0.5f * static_cast<float>(std::sin(t * 0.4));
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(w);
            // The two waves keep the skyline between 0.49 and 0.75 of the height; `v` grows
            // downwards, so a larger `v` is ground.
            const float hill = 0.62f + 0.08f * std::sin(u * 7.0f + static_cast<float>(t) * 0.3f) +
                               0.05f * std::sin(u * 13.0f + 1.0f);
            if (v > hill) {
                const float stripe = std::fmod(u * 10.0f + v * 4.0f, 1.0f) < 0.5f ? 0.0f : 0.05f;
                Put(px, x, y, {0.25f + stripe, 0.7f + stripe, 0.3f});
            } else {
                Put(px, x, y,
                    {0.45f + 0.3f * warm + 0.2f * v, 0.7f + 0.1f * v, 0.95f - 0.2f * warm});
            }
        }
    }
    Disc(px, 130.0f, 18.0f, 10.0f, {1.0f, 0.62f, 0.15f});
    // Runs from -30 to 190. The three puffs reach from 8 left of `cloudX` to 26 right of it, so
    // the jump back happens out of sight.
    const float cloudX = static_cast<float>(std::fmod(t * 12.0, w + 60.0)) - 30.0f;
    for (int i = 0; i < 3; ++i)
        Disc(px, cloudX + static_cast<float>(i) * 9.0f, 20.0f - static_cast<float>(i % 2) * 4.0f,
             8.0f, {1.0f, 1.0f, 1.0f});
    const float ballX = static_cast<float>(std::fmod(t * 30.0, w + 20.0)) - 10.0f;
    // The absolute value turns each half wave into one hop with a sharp turn at the ground:
    // `ballY` is 62 there and 32 at the top.
    const float bounce = static_cast<float>(std::fabs(std::sin(t * 3.0)));
    const float ballY = 62.0f - bounce * 30.0f;
    Disc(px, ballX, ballY, 7.0f, {0.95f, 0.25f, 0.3f});
    Disc(px, ballX - 2.0f, ballY - 2.5f, 2.0f, {1.0f, 0.8f, 0.8f});
}

// Colour bars with a moving sweep: a picture whose every frame differs.
void Bars(double t, std::vector<uint8_t>& px) {
    static const Rgb bars[] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                               {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
    // The line crosses in 4 seconds, about 1.7 columns a frame, so it lands on another column each
    // frame.
    const int sweep = static_cast<int>(std::fmod(t * 40.0, VideoPlayer::kWidth));
    for (int y = 0; y < VideoPlayer::kHeight; ++y)
        for (int x = 0; x < VideoPlayer::kWidth; ++x) {
            // Integer division gives an index from 0 to 6: column 22 is still bar 0, column 23
            // starts bar 1 and column 159 is in bar 6.
            const Rgb c = bars[x * 7 / VideoPlayer::kWidth];
            Put(px, x, y, x == sweep ? Rgb{0, 0, 0} : c);
        }
}

// Under the sea: waving water, a fish that swims to and fro and rising bubbles.
void Sea(double t, std::vector<uint8_t>& px) {
    const int w = VideoPlayer::kWidth, h = VideoPlayer::kHeight;
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(w);
            const float wave = 0.04f * std::sin(u * 9.0f + static_cast<float>(t) * 1.5f);
            const bool sand = v > 0.85f + 0.03f * std::sin(u * 11.0f);
            Put(px, x, y,
                sand ? Rgb{0.93f, 0.83f, 0.55f}
                     : Rgb{0.1f + wave, 0.45f + 0.2f * (1.0f - v) + wave,
                           0.75f + 0.15f * (1.0f - v)});
        }
    }
    const float swim = static_cast<float>(std::sin(t * 0.7));
    const float fishX = 80.0f + 55.0f * swim;
    const float fishY = 45.0f + 6.0f * static_cast<float>(std::sin(t * 2.0));
    // The cosine has the sign of the fish's sideways speed, as `swim` is the sine of the same
    // angle. The tail goes behind and the eye in front, so the fish turns at the ends of its path.
    const float facing = std::cos(static_cast<float>(t) * 0.7f) >= 0.0f ? 1.0f : -1.0f;
    Disc(px, fishX, fishY, 9.0f, {1.0f, 0.55f, 0.15f});
    Disc(px, fishX - facing * 11.0f, fishY, 5.0f, {1.0f, 0.45f, 0.1f});
    Disc(px, fishX + facing * 4.0f, fishY - 2.0f, 1.8f, {0.1f, 0.1f, 0.15f});
    for (int i = 0; i < 4; ++i) {
        // The step of 23 spreads the bubbles: at time 0 they stand at y 90, 67, 44 and 21. Each
        // runs on to y -10 before it starts again at the bottom.
        const float rise = static_cast<float>(std::fmod(t * 18.0 + i * 23.0, h + 10.0));
        Disc(px, 20.0f + static_cast<float>(i) * 37.0f, static_cast<float>(h) - rise, 2.5f,
             {0.85f, 0.95f, 1.0f});
    }
}

// Goodnight moon: a dark sky, a moon that rises slowly and stars that twinkle.
void Night(double t, std::vector<uint8_t>& px) {
    const int w = VideoPlayer::kWidth, h = VideoPlayer::kHeight;
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        for (int x = 0; x < w; ++x)
            Put(px, x, y, {0.08f + 0.1f * v, 0.1f + 0.12f * v, 0.3f + 0.15f * v});
    }
    for (int i = 0; i < 14; ++i) {
        // Places come from `i` alone, so the stars twinkle without moving; the remainders scatter
        // them over the width and the upper 60 rows.
        const float sx = static_cast<float>((i * 53) % w), sy = static_cast<float>((i * 29) % 60);
        const float glow = 0.55f + 0.45f * static_cast<float>(std::sin(t * 3.0 + i * 1.7));
        Disc(px, sx, sy, 1.2f + glow, {glow, glow, 0.8f * glow + 0.2f});
    }
    const float moonY = 70.0f - static_cast<float>(std::fmod(t * 3.0, 50.0));
    Disc(px, 118.0f, moonY, 14.0f, {1.0f, 0.96f, 0.75f});
    // A disc close to the sky's colour covers the moon's upper left and leaves a crescent, so it
    // has to be drawn after the moon.
    Disc(px, 112.0f, moonY - 4.0f, 12.0f, {0.12f, 0.15f, 0.36f});
}
}  // namespace

const std::vector<std::string>& VideoPlayer::ClipNames() {
    // A new clip needs its name here, for Validate, and a branch in RenderFrame, which draws any
    // other name as the cartoon.
    static const std::vector<std::string> names{"cartoon", "bars", "sea", "night"};
    return names;
}

void VideoPlayer::RenderFrame(const std::string& clipName, int64_t frame,
                              std::vector<uint8_t>& rgba) {
    // Sizes the buffer to 57600 bytes whatever the caller passed in; Put relies on that size when
    // it indexes.
    rgba.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    const double t = static_cast<double>(frame) / kFrameRate;
    if (clipName == "bars")
        Bars(t, rgba);
    else if (clipName == "sea")
        Sea(t, rgba);
    else if (clipName == "night")
        Night(t, rgba);
    else
        Cartoon(t, rgba);
}

int64_t VideoPlayer::FrameIndex() const {
    // At 1.5 seconds this is frame 36; it stays the same until the next 1/24 second is full.
    return static_cast<int64_t>(std::floor(time * kFrameRate));
}

MeshRenderer* VideoPlayer::Target() const {
    // Looked up at each call, so a reference that yields nothing falls back to the renderer on
    // this object.
    if (MeshRenderer* r = targetRenderer.Get()) return r;
    return GetComponent<MeshRenderer>();
}

void VideoPlayer::Play() {
    playing = true;
    paused = false;
}

void VideoPlayer::Pause() {
    // A stopped player stays stopped; otherwise pausing it would make ShowsFrame true.
    if (!playing) return;
    playing = false;
    paused = true;
}

void VideoPlayer::Stop() {
    // With both flags off ShowsFrame is false, and the next Play begins at time 0.
    playing = false;
    paused = false;
    time = 0.0;
}

const std::vector<VideoPlayer*>& VideoPlayer::AllEnabled(const Engine& engine) {
    return ComponentList<VideoPlayer>::Of(engine);
}

void VideoPlayer::OnEnable() {
    ComponentList<VideoPlayer>::In(GetEngine()).Join(*this);
    RenderLists::Changed();
}

void VideoPlayer::OnDisable() {
    ComponentList<VideoPlayer>::In(GetEngine()).Leave(*this);
    // Without this the frame's copies could keep a pointer to a player that has left the list.
    RenderLists::Changed();
}

void VideoPlayer::Awake() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (!playing) return;
    // A negative speed counts as 0, so the clock never runs backwards.
    time += static_cast<double>(Time::DeltaTime()) * std::max(0.0f, playbackSpeed);
    // At least one frame long, which keeps the remainder below from dividing by zero when `length`
    // is 0.
    const double len = std::max(length, 1.0f / kFrameRate);
    if (time >= len) {
        if (isLooping) {
            // Keeps what ran over the end, even after a long step: 12.5 seconds of a 12 second
            // clip becomes 0.5.
            time = std::fmod(time, len);
        } else {
            time = len;
            playing = false;
            paused = true;  // the last frame stays on the screen, as a finished video does
        }
    }
}

void VideoPlayer::Validate(LoadContext& ctx, const std::string& jsonPath) const {
    const auto& names = ClipNames();
    // The checks don't stop at the first error, so one load can report all three fields.
    if (std::find(names.begin(), names.end(), clip) == names.end()) {
        std::string known;
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        ctx.Error(jsonPath + "/fields/clip", "unknown clip '" + clip + "' (known: " + known + ")");
    }
    if (targetMaterialIndex < 0)
        ctx.Error(jsonPath + "/fields/targetMaterialIndex", "expected an index of 0 or more");
    // Written as a negation so that a NaN is reported too.
    if (!(length > 0.0f)) ctx.Error(jsonPath + "/fields/length", "expected a length above 0");
}

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& t) {
    // Validate builds its error paths from these field names, so a rename has to be made in both
    // places.
    t.Field("clip", &VideoPlayer::clip)
        .Field("targetRenderer", &VideoPlayer::targetRenderer)
        .Field("targetMaterialIndex", &VideoPlayer::targetMaterialIndex)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("length", &VideoPlayer::length)
        .Field("playbackSpeed", &VideoPlayer::playbackSpeed)
        .Op("Play", &VideoPlayer::Play)
        .Op("Pause", &VideoPlayer::Pause)
        .Op("Stop", &VideoPlayer::Stop);
}
