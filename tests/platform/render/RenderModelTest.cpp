// The render model that the game changes and the desktop back end draws:
// primitive meshes, materials read from scene files, cameras and their draw
// order, particles and the video player. No GL here.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestWorld.h"
#include "platform/core/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VideoPlayer.h"

namespace {

// Compares by straight-line distance, not per component. A NaN in either point makes the
// comparison false, so EXPECT_TRUE(Near(...)) fails on it rather than letting it through.
bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    return (a - b).Magnitude() < eps;
}

// One expected result per primitive: lo and hi are the opposite corners of its bounds, in the
// mesh's own space. The closed solids must be centred on the origin, since the outward test
// measures from there.
struct PrimitiveCase {
    PrimitiveType type;
    Vector3 lo, hi;
    bool closed;  // a solid whose every face points away from its centre
};

TEST(RenderModelMesh, PrimitivesHaveTheirSizeValidIndicesUnitNormalsAndOutwardFaces) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {PrimitiveType::Cylinder, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {PrimitiveType::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
        {PrimitiveType::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const PrimitiveCase& c : cases) {
        // The trace prints the enum's number, so a failure inside the loop can be tied to its
        // primitive.
        SCOPED_TRACE(static_cast<int>(c.type));
        const Mesh& m = Mesh::Primitive(c.type);
        // Without this check an empty mesh would pass the modulo test and skip the triangle loop
        // unseen.
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_TRUE(Near(m.BoundsMin(), c.lo, 1e-3f));
        EXPECT_TRUE(Near(m.BoundsMax(), c.hi, 1e-3f));
        for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f);
        int outward = 0, inward = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            // These are ASSERTs because the vertex reads below use operator[], which does not
            // check its index. A bad index has to end the test before it is used.
            ASSERT_LT(m.indices[i], m.vertices.size());
            ASSERT_LT(m.indices[i + 1], m.vertices.size());
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const Vector3 a = m.vertices[m.indices[i]].position,
                          b = m.vertices[m.indices[i + 1]].position,
                          d = m.vertices[m.indices[i + 2]].position;
            // The cross product's length is twice the triangle's area, and its direction follows
            // the winding. Near zero the direction is only rounding noise, hence the skip on the
            // next line.
            const Vector3 n = Vector3::Cross(b - a, d - a);
            if (n.Magnitude() < 1e-6f) continue;  // a sliver at a pole
            // The winding agrees with the vertex normals, and on a solid points away from the
            // centre.
            EXPECT_GT(Vector3::Dot(n, m.vertices[m.indices[i]].normal), 0.0f);
            // With the centre at the origin, the centroid is also the direction from the centre to
            // the face, so a positive dot product means the face looks outward. Zero counts as
            // inward.
            const Vector3 centroid = (a + b + d) / 3.0f;
            (Vector3::Dot(n, centroid) > 0.0f ? outward : inward)++;
        }
        // The flat shapes must be left out. The plane lies at y = 0 with its normal along Y, so
        // normal and centroid give a dot product of 0 and its triangles land in the inward count.
        if (c.closed) {
            EXPECT_EQ(inward, 0);
        }
    }
    // The plane faces up and the quad faces back towards a camera looking along +Z.
    EXPECT_TRUE(Near(Mesh::Primitive(PrimitiveType::Plane).vertices[0].normal, Vector3::Up()));
    EXPECT_TRUE(Near(Mesh::Primitive(PrimitiveType::Quad).vertices[0].normal, {0, 0, -1}));
}

TEST(RenderModelMatrix, TrsInverseAndProjectionOfTheNearAndFarPlanes) {
    // Rotation together with unequal scale makes the inverse more than a transposed rotation. No
    // scale factor is zero, which would leave the matrix without an inverse.
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 70, -20), {2, 0.5f, 3});
    const Vector3 p{0.3f, -1.2f, 4.0f};
    EXPECT_TRUE(Near(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p));
    // Scale and rotation leave the zero point where it is, so only the translation remains.
    EXPECT_TRUE(Near(m.MultiplyPoint({0, 0, 0}), {1, 2, 3}));
    // Agrees with the engine's own rotation of vectors.
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Near(Matrix4x4::TRS({}, q, Vector3::One()).MultiplyVector(Vector3::Forward()),
                     q * Vector3::Forward()));

    // The arguments are the vertical view angle in degrees, width over height, near and far. The
    // camera looks along +Z, and depth runs from -1 at the near plane to 1 at the far plane.
    const Matrix4x4 proj = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.05f, 20.0f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.05f}).z, -1.0f, 1e-4f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 20.0f}).z, 1.0f, 1e-4f);
    // The top edge of a 60 degree view at depth 1 is tan(30 degrees) up.
    EXPECT_NEAR(proj.MultiplyPoint({0, std::tan(30.0f * Mathf::Deg2Rad), 1.0f}).y, 1.0f, 1e-4f);
}

// The hands camera stands before the main one so that scene order and depth order differ. Mask 256
// is 1 << 8, layer 8 alone; -257 is its complement, every layer but 8. The two materials also
// cover both ways of writing a colour, hex text and an array with alpha.
const char* kRoomScene = R"({"objects": [
  {"name": "Room", "children": [
    {"name": "Player", "position": [0, 1.6, 0], "children": [
      {"name": "Hands", "layer": 8, "components": [{"type": "Camera", "fields": {
         "depth": 1, "clearFlags": "DepthOnly", "nearClipPlane": 0.01, "cullingMask": 256}}]},
      {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
         "depth": 0, "nearClipPlane": 0.3, "cullingMask": -257}}]}]},
    {"name": "Feeder", "components": [{"type": "MeshRenderer", "fields": {
       "mesh": "Cylinder", "materials": [
         {"name": "Plastic", "color": "#f0f4ff", "mainTexture": "dots", "mainTextureOffset": [0.25, 0]},
         {"name": "Highlight", "color": [1, 0.8, 0.1, 0.5], "mode": "Transparent", "unlit": true, "rim": 1}]}}]},
    {"name": "Lamp", "components": [{"type": "Light", "fields": {"type": "Point", "range": 4}}]}
  ]}]})";

TEST(RenderModelScene, MaterialsListsAndCamerasComeFromTheSceneFile) {
    TestWorld w;
    w.WriteScene("Room", kRoomScene);
    ASSERT_TRUE(w.LoadScene("Room"));
    auto* r = w.engine().Find("Room/Feeder")->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, PrimitiveType::Cylinder);
    ASSERT_EQ(r->materials.size(), 2u);
    EXPECT_EQ(r->materials[0].mainTexture, "dots");
    EXPECT_FLOAT_EQ(r->materials[0].mainTextureOffset.x, 0.25f);
    // The file gives Plastic no mode, so this checks the default.
    EXPECT_EQ(r->materials[0].mode, MaterialMode::Opaque);
    EXPECT_EQ(r->materials[1].mode, MaterialMode::Transparent);
    EXPECT_FLOAT_EQ(r->materials[1].color.a, 0.5f);
    EXPECT_TRUE(r->materials[1].unlit);

    // The highlight goes on and off as a second material, once only.
    const Material highlight = r->materials[1];
    // RemoveMaterial matches by name and returns how many it took out. The copy above is held by
    // value because the removal changes the list it came from. Adding it twice must then give 1 +
    // 1 = 2 materials, not 3.
    EXPECT_EQ(r->RemoveMaterial("Highlight"), 1);
    r->AddMaterial(highlight);
    r->AddMaterial(highlight);
    EXPECT_EQ(r->materials.size(), 2u);

    // Cameras draw lowest depth first whatever their scene order; the hands camera comes last.
    const auto cams = Camera::AllInDrawOrder(w.engine());
    ASSERT_EQ(cams.size(), 2u);
    EXPECT_EQ(cams[0]->Owner().name, "Main");
    EXPECT_EQ(cams[1]->Owner().name, "Hands");
    // Main carries the MainCamera tag in the scene file.
    EXPECT_EQ(Camera::Main(), cams[0]);
    EXPECT_FALSE(cams[0]->Sees(8));
    EXPECT_TRUE(cams[0]->Sees(0));
    EXPECT_TRUE(cams[1]->Sees(8));
    EXPECT_FALSE(cams[1]->Sees(0));
    // Layer 40 lies outside a 32-bit mask. A bare shift by 40 is undefined in C++, and on x86 the
    // count wraps to 40 - 32 = 8, the very layer this camera shows, so the answer would come out
    // true.
    EXPECT_FALSE(cams[1]->Sees(40));
    // The hands camera's near plane: a hand 2 cm away is inside its view, not the room camera's.
    const Vector3 hand{0, 0, 0.02f};
    // Projected depth below -1 means nearer than the near plane. The hand at 0.02 lies beyond the
    // hands camera's 0.01 but short of the main camera's 0.3.
    EXPECT_GE(cams[1]->ProjectionMatrix(1.5f).MultiplyPoint(hand).z, -1.0f);
    EXPECT_LT(cams[0]->ProjectionMatrix(1.5f).MultiplyPoint(hand).z, -1.0f);

    // A disabled camera is not drawn.
    cams[1]->SetEnabled(false);
    EXPECT_EQ(Camera::AllInDrawOrder(w.engine()).size(), 1u);

    // The viewport's middle is (0.5, 0.5). The ray starts at the camera itself, not on its near
    // plane, which would put z at 0.3. The height of 1.6 comes from the parent, Player.
    const Ray ray = cams[0]->ViewportPointToRay({0.5f, 0.5f}, 1.5f);
    EXPECT_TRUE(Near(ray.origin, {0, 1.6f, 0}));
    EXPECT_TRUE(Near(ray.direction, Vector3::Forward()));
}

TEST(RenderModelScene, BadRenderValuesAreRefusedWithTheirPlace) {
    // The path is relative to the component; the check below puts the component's own place in
    // front.
    struct Case {
        const char* component;
        const char* path;
    };
    // Each entry breaks one rule. Where near is 5 and far is 2, neither number is bad alone, and
    // the error is expected on the far plane.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "fields": {"mesh": "Teapot"}})", "/fields/mesh"},
        {R"({"type": "MeshRenderer", "fields": {"materials": [{"mode": "Glowing"}]}})",
         "/fields/materials/0/mode"},
        {R"({"type": "MeshRenderer", "fields": {"materials": [{"mainTexture": "../../etc/passwd"}]}})",
         "/fields/materials/0/mainTexture"},
        {R"({"type": "MeshRenderer", "fields": {"materials": [{"rim": 3}]}})",
         "/fields/materials/0/rim"},
        {R"({"type": "Camera", "fields": {"nearClipPlane": 0}})", "/fields/nearClipPlane"},
        {R"({"type": "Camera", "fields": {"nearClipPlane": 5, "farClipPlane": 2}})",
         "/fields/farClipPlane"},
        {R"({"type": "Camera", "fields": {"clearFlags": "Skybox"}})", "/fields/clearFlags"},
        {R"({"type": "Light", "fields": {"range": -1}})", "/fields/range"},
        {R"({"type": "ParticleEmitter", "fields": {"lifetime": 0}})", "/fields/lifetime"},
        {R"({"type": "ParticleEmitter", "fields": {"maxParticles": 1000000000}})",
         "/fields/maxParticles"},
        {R"({"type": "VideoPlayer", "fields": {"clip": "holiday.mp4"}})", "/fields/clip"},
        {R"({"type": "VideoPlayer", "fields": {"targetRenderer": "Nowhere"}})",
         "/fields/targetRenderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        TestWorld w;
        // The fragment becomes the sole component of the sole object, so its place is always
        // /objects/0/components/0. The first case must therefore report
        // /objects/0/components/0/fields/mesh.
        w.WriteScene("Bad", std::string(R"({"objects": [{"name": "A", "components": [)") +
                                c.component + "]}]}");
        std::vector<ContentError> errors;
        EXPECT_FALSE(w.LoadScene("Bad", &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].jsonPath, std::string("/objects/0/components/0") + c.path);
    }
}

// Loads a scene with one emitter, whose settings are the JSON object in fields. The 90 degree turn
// about X points its forward axis straight down. The emitter belongs to the world's scene, so the
// pointer must not be used after w is gone.
ParticleEmitter* MakeEmitter(TestWorld& w, const char* fields) {
    w.WriteScene(
        "P",
        std::string(R"({"objects": [{"name": "Tap", "position": [0, 1, 0], "rotation": [90, 0, 0],
        "components": [{"type": "ParticleEmitter", "fields": )") +
            fields + "}]}]}");
    // A failed load gives null, which callers must assert on before using the result.
    if (!w.LoadScene("P")) return nullptr;
    return w.engine().Find("Tap")->GetComponent<ParticleEmitter>();
}

TEST(RenderModelParticles, WaterPoursAtItsRateFallsAndDiesAtTheEndOfItsLife) {
    TestWorld w;
    ParticleEmitter* e =
        MakeEmitter(w, R"({"rate": 60, "lifetime": 0.5, "speed": 1, "spreadAngle": 0,
        "gravity": [0, -9.81, 0], "seed": 4})");
    ASSERT_NE(e, nullptr);
    w.RunFor(0.25);
    // 60 a second for a quarter second; none has reached the end of its life.
    EXPECT_NEAR(static_cast<int>(e->Particles().size()), 15, 1);
    // By now 1.25 seconds have passed and about 75 drops have been born, but only those from the
    // last 0.5 seconds live: 60 * 0.5 = 30.
    w.RunFor(1.0);
    // Steady state: half a second's worth alive.
    EXPECT_NEAR(static_cast<int>(e->Particles().size()), 30, 2);
    for (const Particle& p : e->Particles()) {
        EXPECT_LT(p.age, p.lifetime);
        // The tap is turned to point down: the water leaves downwards and falls.
        EXPECT_LE(p.position.y, 1.0f + 1e-5f);
        // Strictly below zero holds even for a newborn drop, because it leaves at speed 1
        // downwards and gravity only adds to that.
        EXPECT_LT(p.velocity.y, 0.0f);
    }
    // Stop ends the pouring but leaves the living drops to age out. Running 0.6 seconds outlasts
    // the 0.5 second life of the last one.
    e->Stop();
    w.RunFor(0.6);
    EXPECT_TRUE(e->Particles().empty());
    EXPECT_FALSE(e->IsAlive());
}

TEST(RenderModelParticles, ConfettiBurstIsCappedRepeatableAndFreezesWithTime) {
    const char* fields =
        R"({"style": "Flake", "burst": 400, "maxParticles": 250, "rate": 0, "looping": false,
        "lifetime": 3, "maxSpin": 360, "colors": ["#ff0000", "#00ff00", "#0000ff"], "seed": 9})";
    TestWorld a, b;
    ParticleEmitter* ea = MakeEmitter(a, fields);
    ParticleEmitter* eb = MakeEmitter(b, fields);
    ASSERT_TRUE(ea && eb);
    // No frame has run yet: the burst happens during loading, and its 400 flakes are cut to the
    // cap of 250.
    EXPECT_EQ(ea->Particles().size(), 250u);
    a.Frames(30);
    b.Frames(30);
    // Equal sizes must be certain first, because the loop indexes both lists with one counter.
    ASSERT_EQ(ea->Particles().size(), eb->Particles().size());
    std::set<float> reds;
    for (size_t i = 0; i < ea->Particles().size(); ++i) {
        EXPECT_TRUE(Near(ea->Particles()[i].position, eb->Particles()[i].position));
        // The set keeps distinct values only. A blend of two listed colours would add a third red
        // between 0 and 1.
        reds.insert(ea->Particles()[i].color.r);
    }
    EXPECT_EQ(reds.size(), 2u);  // colours come from the list: red 1 or 0
    const Vector3 before = ea->Particles()[0].position;
    // Frames still run at scale 0, but game time stands still, so the flakes must not move.
    a.engine().Time().timeScale = 0.0;
    a.Frames(10);
    EXPECT_TRUE(Near(ea->Particles()[0].position, before));
}

// Every clip is a picture of its own that moves from frame to frame.
TEST(RenderModelVideo, EveryClipMovesAndLooksUnlikeTheOthers) {
    std::vector<std::vector<uint8_t>> firsts;
    for (const std::string& clip : VideoPlayer::ClipNames()) {
        SCOPED_TRACE(clip);
        std::vector<uint8_t> a, b;
        VideoPlayer::RenderFrame(clip, 30, a);
        VideoPlayer::RenderFrame(clip, 36, b);
        ASSERT_EQ(a.size(), static_cast<size_t>(VideoPlayer::kWidth) * VideoPlayer::kHeight * 4);
        EXPECT_NE(a, b);
        // Comparing with every earlier clip covers each pair once; four clips make 0 + 1 + 2 + 3 =
        // 6 comparisons.
        for (const std::vector<uint8_t>& other : firsts) EXPECT_NE(a, other);
        firsts.push_back(a);
    }
    // Also keeps an empty clip list from passing, since the loop would then check nothing.
    EXPECT_GE(firsts.size(), 4u);
}

TEST(RenderModelVideo, PlaysLoopsPausesAndStopsOnItsScreen) {
    TestWorld w;
    w.WriteScene("TV", R"({"objects": [
        {"name": "Screen", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Quad"}}]},
        {"name": "Player", "components": [{"type": "VideoPlayer", "fields": {
           "targetRenderer": "Screen", "length": 2, "clip": "bars"}}]}]})");
    ASSERT_TRUE(w.LoadScene("TV"));
    auto* v = w.engine().Find("Player")->GetComponent<VideoPlayer>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Target(), w.engine().Find("Screen")->GetComponent<MeshRenderer>());
    // Loading the scene does not start the player; Play has to be called.
    EXPECT_FALSE(v->ShowsFrame());
    v->Play();
    w.RunFor(0.5);
    const int64_t frame = v->FrameIndex();
    // Frame 12 after half a second means 24 frames a second. The tolerance of 1 allows for where
    // the world's steps fall.
    EXPECT_NEAR(static_cast<double>(frame), 12.0, 1.0);
    std::vector<uint8_t> a, b;
    VideoPlayer::RenderFrame(v->clip, frame, a);
    VideoPlayer::RenderFrame(v->clip, frame + 5, b);
    EXPECT_EQ(a.size(), static_cast<size_t>(VideoPlayer::kWidth) * VideoPlayer::kHeight * 4);
    EXPECT_NE(a, b);  // the picture moves
    v->Pause();
    w.RunFor(0.5);
    // Pause holds both the frame number and the picture, unlike Stop below, which blanks the
    // screen and rewinds to 0.
    EXPECT_EQ(v->FrameIndex(), frame);
    EXPECT_TRUE(v->ShowsFrame());
    v->Play();
    // With the first half second this makes about 2.5 seconds of play on a clip of length 2, so
    // the position must have wrapped to about 0.5.
    w.RunFor(2.0);
    EXPECT_LT(v->TimeSeconds(), 2.0);  // looped
    v->Stop();
    EXPECT_FALSE(v->ShowsFrame());
    EXPECT_EQ(v->FrameIndex(), 0);
}

}  // namespace
