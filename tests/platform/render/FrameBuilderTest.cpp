// What a frame puts on the screen, worked out without a window: which
// renderers and which of their faces each camera draws, in what order and
// batches, what the occlusion pass leaves out, where the sky shows, how the
// hands camera clears depth, and a playing video's screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/VideoPlayer.h"

namespace {

// Each test writes a small scene as JSON, has the fixture load it and run one frame, and checks
// the RenderFrame a FrameBuilder makes of it at this window size. The frame is read from the top
// down: passes hold draw items and batches, a batch names a range of the shared index array, and
// the indices name vertices. One builder serves a whole test, so tests that change the world and
// build again also check what it carries over between frames. The builder fills the same frame
// again on the next build, so values to compare later must be copied out first.
constexpr int kWidth = 320, kHeight = 180;

// The eye at the origin looking along +Z, as the game's cameras do.
constexpr const char* kEye = R"({"name": "Eye", "tag": "MainCamera", "components": [
    {"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 100,
                                  "clearFlags": "Sky", "cullingMask": -257}}]})";

// Joins one scene object's JSON by hand. `materials` is spliced in raw between the list's
// brackets, so several go in as one comma-separated string, and `name` is not escaped, so it must
// hold no quotes. The text must end with the components list and then the object's brace: two
// tests below insert more JSON by searching for those last brackets.
std::string Box(const std::string& name, Vector3 at, Vector3 size, const std::string& materials,
                const std::string& mesh = "Box", int layer = 0) {
    auto v = [](Vector3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
               "]";
    };
    // A raw literal ends at the first parenthesis followed by a quote, so the quote just inside
    // that parenthesis is JSON's and opens the value spliced in next.
    return R"({"name": ")" + name + R"(", "layer": )" + std::to_string(layer) +
           R"(, "position": )" + v(at) + R"(, "scale": )" + v(size) +
           R"(, "components": [{"type": "MeshRenderer", "fields": {"mesh": ")" + mesh +
           R"(", "materials": [)" + materials + "]}}]}";
}
// With no mainTexture this draws with the kLitPlain variant and shares its batch with other
// untextured materials.
const std::string kPlain = R"({"color": "#808080"})";

// GoogleTest makes a new fixture for each test, so no scene or builder state passes from one test
// to another.
class FrameBuilderTest : public ::testing::Test {
protected:
    // Replaces the scene with `objects`, in the order given, and returns the builder's frame for
    // it. To see the effect of a change to the loaded world, call `builder.Build` directly
    // instead, since this would load a new scene over it.
    const RenderFrame& Build(const std::vector<std::string>& objects) {
        std::string json = R"({"objects": [)";
        for (size_t i = 0; i < objects.size(); ++i) json += (i ? ", " : "") + objects[i];
        json += "]}";
        world.WriteScene("Frame", json);
        // EXPECT, not ASSERT: GoogleTest's fatal assertions return without a value, which does not
        // compile in a function that returns one. A failed load is reported and the build still
        // runs.
        EXPECT_TRUE(world.LoadScene("Frame"));
        world.Frames(1);
        return builder.Build(world.engine(), kWidth, kHeight);
    }
    // The names of the objects whose renderers `items` draw, in order.
    static std::vector<std::string> Names(const RenderFrame& f,
                                          const std::vector<DrawItem>& items) {
        std::vector<std::string> out;
        for (const DrawItem& item : items) out.push_back(f.RendererOf(item)->Owner().name);
        return out;
    }
    // Takes a copy, for checks on which objects are drawn where their order is not the point.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Declared before the builder, so it is destroyed after it.
    TestWorld world;
    FrameBuilder builder;
};

TEST_F(FrameBuilderTest, AWallHidesWhatStandsWhollyBehindItAndTheViewLeavesOutTheRest) {
    const RenderFrame& f = Build({
        kEye,
        Box("Wall", {0, 0, 4}, {4, 3, 0.1f}, kPlain),
        Box("Behind", {0, 0, 6}, {1, 1, 1}, kPlain),
        Box("PastItsEdge", {3.5f, 0, 6}, {1, 1, 1}, kPlain),
        Box("InFront", {0, 0, 2}, {0.5f, 0.5f, 0.5f}, kPlain),
        Box("BehindTheEye", {0, 0, -5}, {1, 1, 1}, kPlain),
        Box("OnTheHandsLayer", {0, 1, 3}, {1, 1, 1}, kPlain, "Box", 8),
    });
    ASSERT_EQ(f.passes.size(), 1u);
    // From the eye the wall's near face ends at x/z = 2 / 3.95 = 0.51. The near face of
    // PastItsEdge starts at 3 / 5.5 = 0.55, so it shows, while that of Behind stays within 0.5 /
    // 5.5 = 0.09.
    EXPECT_EQ(Sorted(Names(f, f.passes[0].opaque)),
              (std::vector<std::string>{"InFront", "PastItsEdge", "Wall"}));
    EXPECT_TRUE(f.passes[0].blended.empty());
    EXPECT_EQ(f.stats.occluded, 1) << "Behind";
    // The eye's mask -257 has every bit set but 256, which is layer 8. OnTheHandsLayer is passed
    // over by that mask before it could count, which leaves one object culled.
    EXPECT_EQ(f.stats.culled, 1) << "BehindTheEye; another layer is not the view's to cull";
}

TEST_F(FrameBuilderTest, OnlyTheSquaresOfFacesTurnedToTheCameraAndNotHiddenAreDrawn) {
    // A 2 m box straight ahead: only its near face turns to the eye, cut into 3 x 3 squares.
    {
        const RenderFrame& f = Build({kEye, Box("Box", {0, 0, 5}, {2, 2, 2}, kPlain)});
        ASSERT_EQ(f.passes[0].opaque.size(), 1u);
        const DrawItem& item = f.passes[0].opaque[0];
        EXPECT_FALSE(item.whole);
        // One bit a square, row by row: square i of row j is bit j * 3 + i, so nine squares fill
        // bits 0 to 8.
        EXPECT_EQ(item.squares.face[0], 0x1FFu) << "the near face, all nine squares";
        for (size_t k = 1; k < MeshDetail::kMaxFaces; ++k)
            EXPECT_EQ(item.squares.face[k], 0u) << "face " << k << " turns away";
        EXPECT_EQ(f.stats.triangles, 9 * 2);
    }
    // A wall in front of its left part: that column of squares is left out.
    {
        // The wall spans x = -2 to 0 in front of a face whose columns meet at x = -1/3 and 1/3.
        // The left column lies wholly behind it, but the middle one reaches past x = 0 and must
        // stay.
        const RenderFrame& f = Build({kEye, Box("Box", {0, 0, 5}, {2, 2, 2}, kPlain),
                                      Box("Wall", {-1, 0, 3}, {2, 4, 0.1f}, kPlain)});
        const auto& opaque = f.passes[0].opaque;
        // Looked up by name, so the check does not depend on which of the two is drawn first.
        const auto box = std::find_if(opaque.begin(), opaque.end(), [&](const DrawItem& d) {
            return f.RendererOf(d)->Owner().name == "Box";
        });
        ASSERT_NE(box, opaque.end());
        // Bits 0, 3 and 6: the first square of each of the three rows.
        const uint64_t leftColumn = 0b001001001;
        EXPECT_EQ(box->squares.face[0] & leftColumn, 0u);
        EXPECT_EQ(box->squares.face[0] & ~leftColumn, 0x1FFu & ~leftColumn);
    }
}

TEST_F(FrameBuilderTest, SmallThingsDrawFirstByTextureThenBigFacesThenTranslucentFarthestFirst) {
    const std::string tiles = R"({"color": "#ffffff", "mainTexture": "tiles"})";
    const std::string glass = R"({"color": "#ffffff80", "mode": "Transparent"})";
    const RenderFrame& f = Build({
        kEye,
        Box("Floor", {0, -1, 5}, {20, 1, 20}, R"({"mainTexture": "wood"})", "Plane"),
        Box("TiledNear", {-1, 0, 6}, {0.3f, 0.3f, 0.3f}, tiles),
        Box("Plain", {1, 0, 4}, {0.3f, 0.3f, 0.3f}, kPlain),
        Box("TiledFar", {0, 0.5f, 8}, {0.3f, 0.3f, 0.3f}, tiles),
        Box("Highlighted", {-0.5f, 0, 5}, {0.3f, 0.3f, 0.3f}, kPlain + ", " + glass),
        Box("GlassNear", {0, 0, 3}, {0.5f, 0.5f, 1}, glass, "Quad"),
        Box("GlassFar", {0.3f, 0, 7}, {0.5f, 0.5f, 1}, glass, "Quad"),
    });
    const CameraPass& p = f.passes[0];
    // Plain first (white is texture 0), then the tiles nearest-ending first, the floor last.
    EXPECT_EQ(Names(f, p.opaque),
              (std::vector<std::string>{"Plain", "Highlighted", "TiledNear", "TiledFar", "Floor"}));
    // Centres at z = 7, 5 and 3. Blending needs what lies behind to be drawn already, so the order
    // is by distance alone. Highlighted is in both lists, as each of its two materials gives a
    // draw of its own.
    EXPECT_EQ(Names(f, p.blended),
              (std::vector<std::string>{"GlassFar", "Highlighted", "GlassNear"}));
    EXPECT_EQ(p.blended[1].material, 1) << "the highlight is the box's second material";
    // Draws that share variant and texture merge: plain, tiles, wood.
    ASSERT_EQ(p.opaqueBatches.size(), 3u);
    EXPECT_EQ(p.opaqueBatches[0].variant, kLitPlain);
    EXPECT_EQ(p.opaqueBatches[1].variant, kLitTextured);
    EXPECT_EQ(f.textures[p.opaqueBatches[1].texture].name, "tiles");
    EXPECT_EQ(f.textures[p.opaqueBatches[2].texture].name, "wood");
    // Opaque and blended batches share one index array, so the last opaque range must end exactly
    // where the blended ones begin, or at the array's end if there are none.
    EXPECT_EQ(p.opaqueBatches[2].firstIndex + p.opaqueBatches[2].indexCount,
              p.blendedBatches.empty() ? f.indices.size() : p.blendedBatches[0].firstIndex);
    ASSERT_EQ(p.blendedBatches.size(), 1u) << "three translucent plain draws, blended alike";
    EXPECT_EQ(p.blendedBatches[0].mode, MaterialMode::Transparent);
}

TEST_F(FrameBuilderTest, TheHandsCameraDrawsItsLayerOverTheRoomClearingDepthOnlyUnderIt) {
    const RenderFrame& f = Build({
        // Listed first, drawn second: cameras go by depth.
        R"({"name": "Hands", "components": [{"type": "Camera", "fields": {"fieldOfView": 55,
            "nearClipPlane": 0.01, "farClipPlane": 5, "depth": 1, "clearFlags": "DepthOnly",
            "cullingMask": 256}}]})",
        kEye,
        Box("Hand", {0.15f, -0.12f, 0.6f}, {0.1f, 0.1f, 0.2f}, kPlain, "Box", 8),
        Box("Room", {0, 0, 5}, {1, 1, 1}, kPlain),
    });
    ASSERT_EQ(f.passes.size(), 2u);
    EXPECT_EQ(f.passes[0].camera->Owner().name, "Eye");
    EXPECT_EQ(Names(f, f.passes[0].opaque), std::vector<std::string>{"Room"});
    const CameraPass& hands = f.passes[1];
    EXPECT_EQ(hands.clear, CameraClearFlags::DepthOnly);
    EXPECT_EQ(Names(f, hands.opaque), std::vector<std::string>{"Hand"});
    // A sky drawn in this pass would paint over the room the first pass has drawn.
    EXPECT_TRUE(hands.sky.empty());
    EXPECT_FALSE(hands.clearWholeDepth);
    // Under the hand, in the lower right of the view, and far less than the window.
    const PixelRect& r = hands.depthRect;
    // The hand's near end is at z = 0.5 and its far end at 0.7, which puts it at about x = 185 to
    // 229 and y = 31 to 73 in the window. That is some 1,900 pixels, well under the limit of 7,200
    // checked last.
    ASSERT_FALSE(r.Empty());
    EXPECT_GT(r.x, kWidth / 2);
    EXPECT_LT(r.y + r.height, kHeight / 2) << "GL counts rows from the bottom";
    EXPECT_LE(r.x + r.width, kWidth);
    EXPECT_GE(r.y, 0);
    EXPECT_LT(r.width * r.height, kWidth * kHeight / 8);
}

TEST_F(FrameBuilderTest, TheSkyShowsOnlyWhereNoOpaqueFaceCoversTheView) {
    // Gives the leftmost and rightmost x of the sky's vertices, where -1 and 1 are the edges of
    // the view. The start values are the wrong way round so that the first vertex replaces both;
    // an empty sky would leave them so.
    const auto skyX = [](const CameraPass& p) {
        std::pair<float, float> x{1e9f, -1e9f};
        for (const SkyVertex& v : p.sky) x = {std::min(x.first, v.x), std::max(x.second, v.x)};
        return x;
    };
    {
        const RenderFrame& f = Build({kEye});
        // Two triangles of three vertices each.
        EXPECT_EQ(f.passes[0].sky.size(), 6u) << "one rectangle";
        EXPECT_EQ(skyX(f.passes[0]), std::make_pair(-1.0f, 1.0f));
    }
    {
        // A wall over the left half of the view.
        const RenderFrame& f = Build({kEye, Box("Wall", {-2.5f, 0, 3}, {5, 10, 0.1f}, kPlain)});
        const auto [left, right] = skyX(f.passes[0]);
        // Half the window, 160 pixels, is 1 unit here, so a cell of 8 pixels is 0.05. The wall's
        // edge is at x = 0, in the middle of the view.
        EXPECT_GE(left, -8.0f / (kWidth / 2)) << "at most one cell of 8 pixels past the edge";
        EXPECT_EQ(right, 1.0f);
    }
    {
        // The 5 characters replaced are Sky with its two quotes. If kEye stopped naming that
        // value, `replace` would throw std::out_of_range.
        const std::string solid =
            std::string(kEye).replace(std::string(kEye).find("\"Sky\""), 5, "\"SolidColor\"");
        EXPECT_TRUE(Build({solid}).passes[0].sky.empty());
    }
}

TEST_F(FrameBuilderTest, APlayingVideoShowsOnItsScreenUnlitAndStoppedTheScreenIsItsOwn) {
    std::string screen =
        Box("Screen", {0, 0, 3}, {1.6f, 0.9f, 1}, R"({"color": "#101010"})", "Quad");
    // The last square bracket in the text from Box closes the components list, so the player
    // becomes a second component beside the renderer.
    screen.insert(
        screen.rfind(']'),
        R"(, {"type": "VideoPlayer", "fields": {"clip": "cartoon", "playOnAwake": true}})");
    const RenderFrame& playing = Build({kEye, screen});
    ASSERT_EQ(playing.videos.size(), 1u);
    const VideoSurface& s = playing.videos[0];
    // Four bytes a pixel at the player's own size, not the window's.
    EXPECT_EQ(s.pixels.size(), size_t{VideoPlayer::kWidth} * VideoPlayer::kHeight * 4);
    const DrawBatch& b = playing.passes[0].opaqueBatches.at(0);
    EXPECT_EQ(b.variant, kLitTextured);
    EXPECT_EQ(b.texture, s.texture);
    EXPECT_EQ(playing.textures[b.texture].videoPlayer, s.player);
    // Reads from the frame's own vertices, not the kept ones, which is right for a first frame:
    // nothing has been kept yet.
    const RenderVertex& v = playing.vertices.at(playing.indices.at(b.firstIndex));
    EXPECT_EQ(v.color[0], 1.0f) << "the frame as it is, not tinted by the dark screen";
    EXPECT_EQ(v.look[0], 1.0f) << "unlit";

    world.FindPath("Screen")->GetComponent<VideoPlayer>()->Stop();
    // Built without running the world for another frame, so stopping must show in the very next
    // build. `playing` refers to the same frame and no longer holds the old values.
    const RenderFrame& stopped = builder.Build(world.engine(), kWidth, kHeight);
    EXPECT_TRUE(stopped.videos.empty());
    EXPECT_EQ(stopped.passes[0].opaqueBatches.at(0).variant, kLitPlain);
}

TEST_F(FrameBuilderTest, RenderersJoinAndLeaveInSceneOrderAndAreDrawnWhereTheyAreNow) {
    std::string group = Box("Group", {0, 0, 5}, {1, 1, 1}, kPlain);
    // The last brace closes the object itself, so the children become a field of Group and their
    // positions are relative to it.
    group.insert(group.rfind('}'), R"(, "children": [)" +
                                       Box("Left", {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, kPlain) + ", " +
                                       Box("Right", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, kPlain) + "]");
    const auto objects = [](const RenderFrame& f) {
        std::vector<std::string> out;
        for (const RenderObject& o : f.objects) out.push_back(o.renderer->Owner().name);
        return out;
    };
    const RenderFrame& f = Build({kEye, group, Box("Last", {0, 1, 6}, {1, 1, 1}, kPlain)});
    const std::vector<std::string> all{"Group", "Left", "Right", "Last"};
    EXPECT_EQ(objects(f), all);

    MeshRenderer* left = world.FindPath("Group/Left")->GetComponent<MeshRenderer>();
    left->SetEnabled(false);
    // A disabled renderer leaves the object list altogether instead of staying in it undrawn, so
    // the indices of those after it shift down.
    EXPECT_EQ(objects(builder.Build(world.engine(), kWidth, kHeight)),
              (std::vector<std::string>{"Group", "Right", "Last"}));
    left->SetEnabled(true);
    EXPECT_EQ(objects(builder.Build(world.engine(), kWidth, kHeight)), all)
        << "back at its place in the scene, not at the end";

    // The group moves behind the eye: its children go with it, out of the view.
    world.FindPath("Group")->transform.localPosition = Vector3{0, 0, -5};
    const RenderFrame& moved = builder.Build(world.engine(), kWidth, kHeight);
    EXPECT_EQ(Names(moved, moved.passes[0].opaque), std::vector<std::string>{"Last"});
    EXPECT_EQ(moved.stats.culled, 3);
    // Column 3 of the matrix holds the translation, and object 1 is Left: its local x of -1 and
    // the group's new z of -5 add up to its place in the world.
    EXPECT_FLOAT_EQ(moved.objects[1].model.At(2, 3), -5.0f);
    EXPECT_FLOAT_EQ(moved.objects[1].model.At(0, 3), -1.0f);
}

// The corners of every triangle a pass's opaque batches draw, in order, from
// whichever vertices each batch names.
std::vector<std::array<float, 3>> DrawnCorners(const RenderFrame& f) {
    std::vector<std::array<float, 3>> out;
    for (const DrawBatch& b : f.passes[0].opaqueBatches) {
        // Both kinds of batch take their indices from the same array, but the numbers count into
        // different vertex arrays, so the source must be checked for each batch.
        const auto& from = b.source == VertexSource::Static ? f.staticVertices : f.vertices;
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            const RenderVertex& v = from.at(f.indices.at(i));
            out.push_back({v.position[0], v.position[1], v.position[2]});
        }
    }
    return out;
}

TEST_F(FrameBuilderTest, WhatHoldsStillIsDrawnFromKeptVerticesAndWhatMovesIsPlacedAnewEachFrame) {
    const RenderFrame& first =
        Build({kEye, Box("Still", {-1, 0, 5}, {1, 1, 1}, kPlain),
               Box("Moving", {1, 0, 5}, {1, 1, 1}, R"({"mainTexture": "wood"})")});
    const std::vector<std::array<float, 3>> placedAtFirst = DrawnCorners(first);
    const size_t placedVertices = first.vertices.size();  // `first` is the builder's frame, reused
    ASSERT_EQ(first.passes[0].opaqueBatches.size(), 2u);
    EXPECT_EQ(first.passes[0].opaqueBatches[0].source, VertexSource::Stream) << "not kept at once";

    SceneObject* moving = world.FindPath("Moving");
    // Builds `frames` frames and returns the last. It needs at least 1, since with 0 it returns
    // null and the callers dereference the result.
    auto step = [&](int frames) {
        const RenderFrame* f = nullptr;
        for (int i = 0; i < frames; ++i) {
            // The height goes 0, 0.001, 0 and so on: enough to change the transform, too little to
            // change which faces turn to the eye.
            moving->transform.localPosition = Vector3{1, 0.001f * static_cast<float>(i % 2), 5};
            f = &builder.Build(world.engine(), kWidth, kHeight);
        }
        return f;
    };
    // Tied to the store's own constant, so the wait for the still box to be kept grows with it.
    const RenderFrame& later = *step(static_cast<int>(StaticGeometry::kRoundFrames) + 2);
    const CameraPass& p = later.passes[0];
    ASSERT_EQ(p.opaqueBatches.size(), 2u);
    EXPECT_EQ(p.opaqueBatches[0].source, VertexSource::Static) << "the still box";
    EXPECT_EQ(p.opaqueBatches[1].source, VertexSource::Stream) << "the moving box";
    // Each index gives one corner in DrawnCorners, so this is also how many corners of the list
    // belong to the still box, whose untextured batch comes first.
    const size_t stillCorners = p.opaqueBatches[0].indexCount;
    const std::vector<std::array<float, 3>> placedLater = DrawnCorners(later);
    EXPECT_TRUE(std::equal(placedAtFirst.begin(), placedAtFirst.begin() + stillCorners,
                           placedLater.begin()))
        << "the same triangles from the kept vertices";
    // Each box shows its near face and the side towards the middle of the view, so both placed
    // equally many vertices in the first frame and one box accounts for half of them.
    EXPECT_EQ(later.vertices.size() * 2, placedVertices)
        << "only the moving box's faces are placed again (the two boxes mirror each other)";

    // Kept, the store does not change (the back end uploads nothing); moved, the
    // still box is placed anew at once where it is now.
    const uint64_t version = later.staticVersion;
    // Three more frames in which only the other box is moved.
    EXPECT_EQ(step(3)->staticVersion, version);
    world.FindPath("Still")->transform.localPosition = Vector3{-1, 1, 5};
    const RenderFrame& moved = builder.Build(world.engine(), kWidth, kHeight);
    ASSERT_EQ(moved.passes[0].opaqueBatches[0].source, VertexSource::Stream);
    // Only the first corner is compared: raised by 1, the box has its underside at y = 0.5, above
    // the eye, so that face now turns to the camera as well and the corner lists differ in length.
    EXPECT_FLOAT_EQ(DrawnCorners(moved)[0][1], placedAtFirst[0][1] + 1.0f);
}

}  // namespace
