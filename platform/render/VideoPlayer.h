#pragma once
// Plays a video clip onto a material of a renderer (the TV's screen). Clips
// are animations made in code, by name, so nothing is decoded: each frame is
// drawn on the CPU into RGBA pixels that the back end shows as the material's
// texture while the player plays or is paused. Stopped, the material shows
// its own look (a dark screen). Time runs in game time.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"

class Engine;
template <typename T>
class TypeBuilder;

class VideoPlayer : public Component {
public:
    std::string clip = "cartoon";      // see ClipNames()
    Ref<MeshRenderer> targetRenderer;  // empty: the renderer on this object
    int targetMaterialIndex = 0;
    bool playOnAwake = false;
    bool isLooping = true;
    float length = 12.0f;  // seconds of one run of the clip
    float playbackSpeed = 1.0f;
    static constexpr int kFrameRate = 24;
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    void Play();
    void Pause();
    void Stop();
    bool IsPlaying() const { return playing; }
    // Playing or paused: the screen shows a frame.
    bool ShowsFrame() const { return playing || paused; }
    double TimeSeconds() const { return time; }
    int64_t FrameIndex() const;
    MeshRenderer* Target() const;

    // Draws frame `frame` of `clipName` into `rgba` (kWidth x kHeight, rows top first).
    static void RenderFrame(const std::string& clipName, int64_t frame, std::vector<uint8_t>& rgba);
    static const std::vector<std::string>& ClipNames();

    // Enabled players on active objects, in scene order. Kept as players are
    // enabled and disabled: no walk of the scene, no allocation. Valid until a
    // player is enabled or disabled.
    static const std::vector<VideoPlayer*>& AllEnabled(const Engine& engine);

    void Awake() override;
    // Join and leave this list and the frame's (RenderLists).
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Validate(LoadContext& ctx, const std::string& jsonPath) const override;
    static void Reflect(TypeBuilder<VideoPlayer>& t);

private:
    bool playing = false;
    bool paused = false;
    double time = 0.0;
};
