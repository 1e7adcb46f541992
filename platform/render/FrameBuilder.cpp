/*
 * Turns an engine's cameras, renderers, lights, videos and particles into one RenderFrame of plain
 * data with a pass per camera. Build first updates what the passes share (object placements, video
 * pixels, the sun), then runs the cameras in draw order. A pass culls by frustum, draws big flat
 * objects into an occlusion buffer, drops what they hide, sorts the rest and writes it as batches
 * into shared vertex and index lists. The frame, caches and scratch lists are reused between
 * frames, and later steps read what earlier ones left, so their order matters.
 */
#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Engine.h"

namespace {

// A face whose plane passes this close to the eye is seen edge on: GL may
// still set a pixel or two of it, so it is drawn.
constexpr float kEdgeOnMetres = 1e-4f;

// SeeSquares marks squares as bits of a uint64_t. Eight cuts a side use bits 0 to 63 exactly; nine
// would need 81, and shifting past 63 is undefined.
static_assert(Mesh::kFaceCuts * Mesh::kFaceCuts <= 64, "a face's squares fit one mask");

// The inverse transpose keeps normals at right angles to their surface under uneven scale, where
// the model matrix itself would tilt them. The nine values go column by column, the order in which
// PlaceVertices reads them.
std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
    const Matrix4x4 it = model.Inverse().Transposed();
    return {it.At(0, 0), it.At(1, 0), it.At(2, 0), it.At(0, 1), it.At(1, 1),
            it.At(2, 1), it.At(0, 2), it.At(1, 2), it.At(2, 2)};
}

float ColumnLength(const Matrix4x4& m, int c) {
    return std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
}

// Object to world as the product of every level's own placement from the
// root down, as a walk of the scene multiplies them.
Matrix4x4 WorldMatrix(const SceneObject& o) {
    const Transform& t = o.transform;
    const Matrix4x4 local = Matrix4x4::TRS(t.localPosition, t.localRotation, t.localScale);
    if (const SceneObject* parent = o.Parent()) return WorldMatrix(*parent) * local;
    return Matrix4x4::Identity() * local;
}

// Gribb-Hartmann planes of a view-projection matrix: ax + by + cz + d >= 0 inside.
std::array<std::array<float, 4>, 6> FrustumPlanes(const Matrix4x4& m) {
    std::array<std::array<float, 4>, 6> planes{};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            planes[static_cast<size_t>(i * 2)][static_cast<size_t>(k)] = m.At(3, k) + m.At(i, k);
            planes[static_cast<size_t>(i * 2 + 1)][static_cast<size_t>(k)] =
                m.At(3, k) - m.At(i, k);
        }
    }
    for (auto& p : planes) {
        // With unit normals a plane's value is a distance in metres, which SphereVisible compares
        // with a radius. A plane with almost no normal is left alone rather than divided by nearly
        // zero.
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 1e-12f)
            for (float& v : p) v /= len;
    }
    return planes;
}

// Distance from `p` to the nearest point of the box `lo`..`hi` placed by `model`.
float BoxDistance(const Matrix4x4& model, Vector3 lo, Vector3 hi, Vector3 p) {
    const Vector3 centre = model.MultiplyPoint((lo + hi) * 0.5f);
    const Vector3 d = p - centre;
    Vector3 nearest = centre;
    const float half[3] = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f};
    // The offset from the middle is clamped to the half size along each axis. For a unit box at
    // the origin and a point at x = 2, 2 is clamped to 0.5 and the distance is 1.5; a point inside
    // gives 0. An axis scaled to nothing has no direction and is skipped.
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis{model.At(0, i), model.At(1, i), model.At(2, i)};
        const float length = axis.Magnitude();
        if (length < 1e-9f) continue;
        const Vector3 u = axis / length;
        const float reach = half[i] * length;
        nearest += u * Mathf::Clamp(Vector3::Dot(d, u), -reach, reach);
    }
    return Vector3::Distance(p, nearest);
}

// How far along `forward` from `eye` the box `lo`..`hi` placed by `model` reaches.
float FarthestDepth(const Matrix4x4& model, Vector3 lo, Vector3 hi, Vector3 eye, Vector3 forward) {
    const Vector3 half = (hi - lo) * 0.5f;
    float depth = Vector3::Dot(model.MultiplyPoint((lo + hi) * 0.5f) - eye, forward);
    const float reach[3] = {half.x, half.y, half.z};
    // The axes keep their scale, and the absolute value picks the far end of each. A unit cube
    // stretched to 4 along the view with its middle 10 m ahead gives 10 + 4 * 0.5 = 12.
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis{model.At(0, i), model.At(1, i), model.At(2, i)};
        depth += std::fabs(Vector3::Dot(axis, forward)) * reach[i];
    }
    return depth;
}

bool SphereVisible(const std::array<std::array<float, 4>, 6>& planes, Vector3 c, float r) {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

// Big enough on the screen to hide much behind it.
bool BigOnScreen(const RenderObject& o, float distance, float pixelsPerMetre, float nearPlane) {
    // This is radius * pixelsPerMetre / distance >= kOccluderPixels, multiplied out so that a
    // distance of 0, with the eye inside the box, needs no division.
    return o.radius * pixelsPerMetre >=
           OcclusionBuffer::kOccluderPixels * std::max(distance, nearPlane);
}

}  // namespace

FrameBuilder::FrameBuilder() {
    frame.textures.push_back({});  // kWhiteTexture
    textureKeys.emplace("", kWhiteTexture);
    // The back ends' texture of that name is the plain white one.
    textureKeys.emplace("white", kWhiteTexture);
}

// The returned frame is the builder's own and is overwritten by the next call. The passes share
// its vertices and indices, so these are cleared here and not in BuildPass; textures carry over
// between frames.
const RenderFrame& FrameBuilder::Build(const Engine& engine, int width, int height) {
    frame.stats = {};
    const uint64_t generation = lists.Generation();
    lists.Refresh(engine);
    if (lists.Generation() != generation) geometry.Keep(lists.Renderers());
    geometry.BeginFrame(++frameNumber, frame.staticVertices);
    PlaceRenderers();
    UpdateVideos();
    LightFrame();

    frame.width = width;
    frame.height = height;
    frame.vertices.clear();
    frame.indices.clear();
    const std::vector<Camera*>& cameras = Camera::AllInDrawOrder(engine);
    frame.passes.resize(cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i) {
        // A camera that keeps the depth before it draws over this one's.
        const bool nextKeepsDepth =
            i + 1 < cameras.size() && cameras[i + 1]->clearFlags == CameraClearFlags::Nothing;
        BuildPass(*cameras[i], nextKeepsDepth, frame.passes[i]);
    }
    frame.stats.cameras = static_cast<int>(cameras.size());
    // Read after the passes, because StreamItems may add static blocks while they are built.
    frame.staticVersion = geometry.Version();
    return frame;
}

void FrameBuilder::PlaceRenderers() {
    const std::vector<const MeshRenderer*>& renderers = lists.Renderers();
    // Placements match the renderers by index, so after a change of the list an old entry could
    // belong to another renderer; they are dropped and worked out again.
    if (placedGeneration != lists.Generation()) {
        placements.assign(renderers.size(), {});
        placedGeneration = lists.Generation();
    }
    frame.objects.clear();
    for (size_t i = 0; i < renderers.size(); ++i) {
        const MeshRenderer* r = renderers[i];
        const CutMesh* g = meshes.Bounds(r->mesh);
        if (!g || r->materials.empty()) continue;
        Placement& p = placements[i];
        const uint64_t version = r->GetTransform().WorldVersion();
        // The walk up the parents, the inverse and the choice of flat cut are redone only when the
        // transform's version or the shape differs from the kept one, so an object at rest costs
        // two comparisons.
        if (p.worldVersion != version || p.mesh != r->mesh) Place(*r, *g, p);
        p.worldVersion = version;
        // One opaque material is enough: each material draws the same shape, so the opaque one
        // covers all that the object shows.
        bool writesDepth = false;
        for (const Material& m : r->materials)
            writesDepth = writesDepth || m.mode == MaterialMode::Opaque;
        frame.objects.push_back({r, p.model, p.normalMatrix, p.centre, p.radius, p.outlineRadius,
                                 g->lo, g->hi, p.flatMesh, r->Owner().layer, writesDepth,
                                 p.worldVersion});
    }
}

// Flat shapes get their cut here, from their size in the world. Round ones get a null flatMesh,
// and AddDraws picks their cut per view from their size on the screen. The radius grows with the
// longest axis, so under uneven scale the sphere is too big rather than too small: scale (1, 3, 1)
// triples it.
void FrameBuilder::Place(const MeshRenderer& r, const CutMesh& g, Placement& p) {
    p.mesh = r.mesh;
    p.model = WorldMatrix(r.Owner());
    const Vector3 size{ColumnLength(p.model, 0), ColumnLength(p.model, 1),
                       ColumnLength(p.model, 2)};
    const float scale = std::max({size.x, size.y, size.z});
    p.flatMesh =
        MeshDetail::IsRound(r.mesh) ? nullptr : &meshes.Get(r.mesh, MeshDetail::ForFlat(size));
    p.normalMatrix = NormalMatrix(p.model);
    p.centre = p.model.MultiplyPoint(g.centre);
    p.radius = g.radius * scale;
    p.outlineRadius = 0.5f * scale;
}

// Players are matched to last frame's surfaces by instance id, so a screen that keeps showing
// keeps its texture number and pixels. This must run before the passes, since TextureFor reads
// videoTargets.
void FrameBuilder::UpdateVideos() {
    videoTargets.clear();
    std::vector<VideoSurface>& surfaces = frame.videos;
    videoSeen.assign(surfaces.size(), 0);
    for (const VideoPlayer* player : lists.Videos()) {
        if (!player->ShowsFrame()) continue;
        const MeshRenderer* target = player->Target();
        if (!target) continue;
        const uint64_t id = player->InstanceId();
        size_t at = 0;
        while (at < surfaces.size() && surfaces[at].player != id) ++at;
        if (at == surfaces.size()) {
            // A screen that shows again gets a new texture, as when it first showed.
            VideoSurface& s = surfaces.emplace_back();
            s.player = id;
            s.texture = static_cast<uint32_t>(frame.textures.size());
            frame.textures.push_back({"", id});
            videoSeen.push_back(0);
        }
        videoSeen[at] = 1;
        VideoSurface& s = surfaces[at];
        const int64_t shown = player->FrameIndex();
        // Pixels are rendered again only when the player has reached another frame; a clip slower
        // than the display reuses those it has.
        if (shown != s.frame) {
            VideoPlayer::RenderFrame(player->clip, shown, s.pixels);
            s.frame = shown;
        }
        // The last player to name a renderer's screen shows on it.
        std::erase_if(videoTargets,
                      [target](const VideoTarget& v) { return v.renderer == target; });
        videoTargets.push_back({target, player->targetMaterialIndex, s.texture});
    }
    // Closes the gaps left by players that no longer show. With A, B, C and B gone, C is swapped
    // into slot 1 and the resize drops B. Entries of frame.textures stay, so numbers already given
    // out keep their meaning.
    size_t kept = 0;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        if (!videoSeen[i]) continue;
        if (kept != i) std::swap(surfaces[kept], surfaces[i]);
        ++kept;
    }
    surfaces.resize(kept);
}

// The first directional light in the list is the sun and also sets the ambient; further ones are
// passed over. With none, the sun colour stays black and the fixed ambient below is used.
void FrameBuilder::LightFrame() {
    sunColor = {0, 0, 0, 1};
    ambient = {0.55f, 0.55f, 0.6f, 1.0f};
    for (const Light* l : lists.Lights()) {
        if (l->type != LightType::Directional) continue;
        sunDirection = l->GetTransform().Forward();
        sunColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                    1};
        ambient = l->ambientColor;
        break;
    }
}

void FrameBuilder::BuildPass(const Camera& camera, bool nextKeepsDepth, CameraPass& out) {
    const float aspect =
        static_cast<float>(frame.width) / static_cast<float>(std::max(frame.height, 1));
    View view;
    view.viewProj = camera.ProjectionMatrix(aspect) * camera.WorldToCameraMatrix();
    view.eye = camera.GetTransform().Position();
    view.forward = camera.GetTransform().Forward();
    view.planes = FrustumPlanes(view.viewProj);
    // Pixels covered by one metre seen from one metre away. At height 1080 and 60 degrees it is
    // 540 / tan(30 degrees), about 935, so a radius of 0.5 m at 10 m covers about 47 pixels.
    view.pixelsPerMetre = 0.5f * static_cast<float>(frame.height) /
                          std::tan(0.5f * camera.EffectiveFieldOfView() * Mathf::Deg2Rad);
    view.nearPlane = camera.EffectiveNear();
    out.camera = &camera;
    out.clear = camera.clearFlags;
    out.background = camera.backgroundColor;
    out.skyTop = camera.skyTopColor;

    // Comes before the rest: StreamItems and DepthUnder read its sorted lists, and GatherSky reads
    // the occlusion buffer it fills, which the next camera's pass begins afresh.
    GatherDraws(camera, view, out);
    StreamItems(out.opaque, out.opaqueBatches);
    StreamItems(out.blended, out.blendedBatches);
    // Particles are in neither draw list, so DepthUnder cannot measure them, and a next camera
    // that clears nothing tests against the depth this one leaves. Either asks for a clear of the
    // whole window.
    if (camera.clearFlags == CameraClearFlags::DepthOnly)
        DepthUnder(view.viewProj, nextKeepsDepth || HasParticles(camera), out);
    LightView(view.viewProj, view.eye, out.view);
    GatherSky(out);
    if (camera.clearFlags != CameraClearFlags::Sky) out.sky.clear();
    GatherParticles(camera, out);
}

// The occluders are pointers into `visible`, so that list must not grow or be reordered until
// AddDraws has read the hidden flags that DrawOccluders sets through them.
void FrameBuilder::GatherDraws(const Camera& camera, const View& view, CameraPass& out) {
    GatherVisible(camera, view);
    ChooseOccluders(view);
    DrawOccluders(view);
    AddDraws(view, out);
    SortDraws(out);
}

void FrameBuilder::GatherVisible(const Camera& camera, const View& view) {
    visible.clear();
    for (size_t i = 0; i < frame.objects.size(); ++i) {
        const RenderObject& o = frame.objects[i];
        if (!camera.Sees(o.layer)) continue;
        if (!SphereVisible(view.planes, o.centre, o.radius)) {
            ++frame.stats.culled;
            continue;
        }
        visible.push_back(
            {static_cast<uint32_t>(i), BoxDistance(o.model, o.lo, o.hi, view.eye), false});
    }
}

// Round shapes are left out because DrawOccluders draws flat faces, and an object without an
// opaque material hides nothing. Sorting nearest first makes the cap keep the closest ones and
// lets DrawOccluders skip those already covered.
void FrameBuilder::ChooseOccluders(const View& view) {
    occluders.clear();
    for (Candidate& c : visible) {
        const RenderObject& o = frame.objects[c.object];
        if (!o.flatMesh || !o.writesDepth) continue;
        if (!BigOnScreen(o, c.distance, view.pixelsPerMetre, view.nearPlane)) continue;
        occluders.push_back(&c);
    }
    std::sort(occluders.begin(), occluders.end(),
              [](const Candidate* a, const Candidate* b) { return a->distance < b->distance; });
    if (occluders.size() > OcclusionBuffer::kMaxOccluders)
        occluders.resize(OcclusionBuffer::kMaxOccluders);
}

void FrameBuilder::DrawOccluders(const View& view) {
    // Begun even when there are no occluders, since AddDraws and GatherSky question the buffer too
    // and would otherwise get answers for the previous camera.
    occlusion.Begin(view.viewProj, frame.width, frame.height);
    for (Candidate* c : occluders) {
        const RenderObject& o = frame.objects[c->object];
        // Hidden already behind nearer ones: it adds nothing, and stays hidden.
        if (!occlusion.BoxMayShow(o.model, o.lo, o.hi)) {
            c->hidden = true;
            continue;
        }
        for (const MeshDetail::Face& f : MeshDetail::Faces(o.renderer->mesh)) {
            std::array<Vector3, 4> corners = MeshDetail::WoundCorners(f);
            for (Vector3& v : corners) v = o.model.MultiplyPoint(v);
            occlusion.AddFace(corners);
        }
    }
}

void FrameBuilder::AddDraws(const View& view, CameraPass& out) {
    out.opaque.clear();
    out.blended.clear();
    for (const Candidate& c : visible) {
        const RenderObject& o = frame.objects[c.object];
        if (c.hidden || !occlusion.BoxMayShow(o.model, o.lo, o.hi)) {
            ++frame.stats.occluded;
            continue;
        }
        DrawItem item;
        item.object = c.object;
        item.mesh = o.flatMesh;
        if (item.mesh) {
            // Flat shapes only where they may show: a wall's far slab behind
            // its near one, the ground under the floor, the squares of a floor
            // under the furniture.
            if (!SeeSquares(o, *item.mesh, view.eye, item.squares)) {
                ++frame.stats.occluded;
                continue;
            }
            item.whole = false;
        } else {
            // With the eye inside the box the distance is 0; the near plane takes its place so
            // that the division below stays finite.
            const float nearest = std::max(c.distance, view.nearPlane);
            item.mesh =
                &meshes.Get(o.renderer->mesh,
                            MeshDetail::ForRound(o.outlineRadius * view.pixelsPerMetre / nearest));
        }
        const float depth = Vector3::Dot(o.centre - view.eye, view.forward);
        const float farthest = FarthestDepth(o.model, o.lo, o.hi, view.eye, view.forward);
        const bool big = BigOnScreen(o, c.distance, view.pixelsPerMetre, view.nearPlane);
        for (size_t i = 0; i < o.renderer->materials.size(); ++i) {
            const Material& m = o.renderer->materials[i];
            item.material = static_cast<int>(i);
            if (m.mode == MaterialMode::Opaque) {
                const uint64_t tex = TextureFor(o, item.material, m);
                item.distance = farthest;
                item.big = big;
                // The texture number sits above the rim bit: texture 3 gives 6 without a rim and 7
                // with one. Small draws of equal state end up side by side after sorting, where
                // StreamItems can merge them.
                item.state = tex << 1 | (m.rim > 0.0f ? 1u : 0u);
                out.opaque.push_back(item);
            } else {
                item.distance = depth;
                item.big = false;
                item.state = 0;
                out.blended.push_back(item);
            }
        }
    }
}

void FrameBuilder::SortDraws(CameraPass& out) {
    // What ends nearest first: the furniture before the floor, walls and
    // ceiling it stands in front of, whose hidden pixels then fail the depth
    // test before they are shaded (ordered by their nearest points, a room's
    // big faces would come first and be shaded under everything).
    // Small things hide little: they go first, grouped by program and
    // texture so that they batch into few GL draws (each costs the software
    // rasteriser's caller more than its triangles), then the big ones.
    std::stable_sort(out.opaque.begin(), out.opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         if (a.big != b.big) return !a.big;
                         if (!a.big && a.state != b.state) return a.state < b.state;
                         return a.distance < b.distance;
                     });
    // Middle farthest first; the materials of one renderer keep their list order.
    std::stable_sort(out.blended.begin(), out.blended.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Marks the squares of each face that may show and returns false when there are none. A face must
// first be turned towards the eye, then not be hidden as a whole; only then are its squares tested
// one by one.
bool FrameBuilder::SeeSquares(const RenderObject& o, const CutMesh& mesh, Vector3 eye,
                              FaceSquares& out) const {
    const std::span<const MeshDetail::Face> faces = MeshDetail::Faces(o.renderer->mesh);
    bool any = false;
    for (size_t k = 0; k < faces.size() && k < mesh.faceCount; ++k) {
        const MeshDetail::Face& f = faces[k];
        const MeshDetail::FaceSpan& span = mesh.faces[k];
        // Turned away, as GL decides it from the winding: culled there anyway,
        // but only after its vertices were lit and its triangles set up.
        const std::array<Vector3, 4> wound = MeshDetail::WoundCorners(f);
        std::array<Vector3, 4> corners{};
        for (size_t i = 0; i < 4; ++i) corners[i] = o.model.MultiplyPoint(wound[i]);
        // Taken from corners already in the world, so a mirroring scale flips this normal just as
        // it flips the winding on the screen. It has unit length, so the dot product below is the
        // eye's distance from the plane in metres, negative behind the face.
        const Vector3 normal =
            Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]).Normalized();
        if (Vector3::Dot(normal, eye - corners[0]) < -kEdgeOnMetres) continue;
        if (!occlusion.QuadMayShow(corners)) continue;
        const int across = span.cutsRight, up = span.cutsUp;
        // An uncut face is a single square and has just been tested, so bit 0 is set without
        // asking again.
        if (across * up == 1) {
            out.face[k] = 1;
            any = true;
            continue;
        }
        // The face's grid in the world, then each square on its own.
        const Vector3 origin = o.model.MultiplyPoint(f.origin);
        const Vector3 right = o.model.MultiplyVector(f.right) / static_cast<float>(across);
        const Vector3 upward = o.model.MultiplyVector(f.up) / static_cast<float>(up);
        uint64_t bits = 0;
        for (int j = 0; j < up; ++j)
            for (int i = 0; i < across; ++i) {
                const Vector3 a =
                    origin + right * static_cast<float>(i) + upward * static_cast<float>(j);
                const std::array<Vector3, 4> square = {a, a + right, a + right + upward,
                                                       a + upward};
                // PlaceItem turns the bit back into six indices, so both must count the squares
                // alike. With 3 across, square 1 of row 2 is bit 7, whose indices start 42 after
                // the face's firstIndex.
                if (occlusion.QuadMayShow(square)) bits |= uint64_t{1} << (j * across + i);
            }
        out.face[k] = bits;
        any = any || bits != 0;
    }
    return any;
}

DrawLook FrameBuilder::LookOf(const DrawItem& item) {
    const RenderObject& o = frame.objects[item.object];
    const Material& m = o.renderer->materials[static_cast<size_t>(item.material)];
    DrawLook look;
    look.texture = TextureFor(o, item.material, m);
    const bool textured = look.texture != kWhiteTexture;
    const bool rim = m.rim > 0.0f;
    look.variant =
        static_cast<uint8_t>((textured ? kLitTextured : kLitPlain) | (rim ? kLitRim : kLitPlain));
    look.mode = m.mode;
    // Opaque materials get alpha 1 whatever their colour says.
    const float alpha = m.mode == MaterialMode::Opaque ? 1.0f : m.color.a;
    // A video frame shows as it is, whatever the screen's own (dark) colour.
    const bool video = frame.textures[look.texture].videoPlayer != 0;
    look.color = {video ? 1.0f : m.color.r, video ? 1.0f : m.color.g, video ? 1.0f : m.color.b,
                  alpha};
    look.unlitRim = {m.unlit || video ? 1.0f : 0.0f, rim ? Mathf::Clamp01(m.rim) : 0.0f};
    look.uvScale = m.mainTextureScale;
    look.uvOffset = m.mainTextureOffset;
    return look;
}

// Appends vertices with position, normal, uv, colour and look already worked out, so that
// different objects can share a batch. Both matrices are stored column by column; w[12] to w[14]
// are the translation, which normals do not take.
void FrameBuilder::PlaceVertices(std::vector<RenderVertex>& out, const RenderObject& o,
                                 const CutMesh& g, size_t from, size_t to, const DrawLook& look) {
    const float* w = o.model.m;
    const float* n = o.normalMatrix.data();
    const Vector2 st = look.uvScale, offset = look.uvOffset;
    for (size_t k = from; k < to; ++k) {
        const MeshVertex& v = g.vertices[k];
        const Vector3 p = v.position, q = v.normal;
        RenderVertex& sv = out.emplace_back();
        sv.position[0] = w[0] * p.x + w[4] * p.y + w[8] * p.z + w[12];
        sv.position[1] = w[1] * p.x + w[5] * p.y + w[9] * p.z + w[13];
        sv.position[2] = w[2] * p.x + w[6] * p.y + w[10] * p.z + w[14];
        sv.normal[0] = n[0] * q.x + n[3] * q.y + n[6] * q.z;
        sv.normal[1] = n[1] * q.x + n[4] * q.y + n[7] * q.z;
        sv.normal[2] = n[2] * q.x + n[5] * q.y + n[8] * q.z;
        sv.uv[0] = v.uv.x * st.x + offset.x;
        sv.uv[1] = v.uv.y * st.y + offset.y;
        std::copy(look.color.begin(), look.color.end(), sv.color);
        sv.look[0] = look.unlitRim[0];
        sv.look[1] = look.unlitRim[1];
    }
}

// `block` is where the object's copy starts in staticVertices, or negative to write its vertices
// into the frame's stream. Indices go to frame.indices in both cases, and StreamItems takes the
// count from how much that list grew.
void FrameBuilder::PlaceItem(const DrawItem& item, const DrawLook& look, int64_t block) {
    const RenderObject& o = frame.objects[item.object];
    const CutMesh& g = *item.mesh;
    std::vector<uint32_t>& indices = frame.indices;
    if (item.whole) {
        const auto base =
            static_cast<uint32_t>(block >= 0 ? block : static_cast<int64_t>(frame.vertices.size()));
        if (block < 0) PlaceVertices(frame.vertices, o, g, 0, g.vertices.size(), look);
        for (const uint32_t i : g.indices) indices.push_back(base + i);
        return;
    }
    // Only the squares the camera may see: a block holds every face; the
    // stream gets the corners of the faces drawn.
    for (size_t k = 0; k < g.faceCount; ++k) {
        uint64_t bits = item.squares.face[k];
        if (!bits) continue;
        const MeshDetail::FaceSpan& span = g.faces[k];
        uint32_t base = static_cast<uint32_t>(block);
        if (block < 0) {
            // The mesh's indices count from its own vertex 0, but just this face's vertices are
            // added, so base is set back by firstVertex. With 100 vertices in the stream and
            // firstVertex 8, base is 92 and index 8 lands on 100. If the stream holds fewer than
            // firstVertex, the unsigned base wraps and adding the index wraps it back.
            base = static_cast<uint32_t>(frame.vertices.size()) - span.firstVertex;
            PlaceVertices(frame.vertices, o, g, span.firstVertex,
                          span.firstVertex + span.VertexCount(), look);
        }
        // bits & (bits - 1) clears the lowest set bit: binary 1010 draws square 1, then square 3,
        // and ends at 0.
        for (; bits; bits &= bits - 1) {
            const size_t at = span.firstIndex + 6 * static_cast<size_t>(std::countr_zero(bits));
            for (size_t i = at; i < at + 6; ++i) indices.push_back(base + g.indices[i]);
        }
    }
}

// Items go out in list order and merge only with the batch before them, so the sorting is kept. A
// merge just raises the count, because the indices of consecutive items lie side by side.
void FrameBuilder::StreamItems(const std::vector<DrawItem>& items, std::vector<DrawBatch>& out) {
    out.clear();
    for (const DrawItem& item : items) {
        const DrawLook look = LookOf(item);
        const RenderObject& o = frame.objects[item.object];
        StaticGeometry::Entry& e =
            geometry.Meet(o.renderer, item.material, {o.worldVersion, item.mesh, look});
        // A negative first means there is no static block yet. The block gets the whole shape,
        // whatever squares show now, so that a later view of other squares can index into it.
        if (e.first < 0 && geometry.Admit(e)) {
            const auto first = static_cast<int64_t>(frame.staticVertices.size());
            PlaceVertices(frame.staticVertices, o, *item.mesh, 0, item.mesh->vertices.size(), look);
            geometry.Made(e, first, static_cast<uint32_t>(item.mesh->vertices.size()));
        }
        const VertexSource source = e.first >= 0 ? VertexSource::Static : VertexSource::Stream;
        const auto first = static_cast<uint32_t>(frame.indices.size());
        PlaceItem(item, look, e.first);
        const auto count = static_cast<uint32_t>(frame.indices.size()) - first;
        // Consecutive draws that differ in nothing GL sees go as one.
        const bool textured = look.variant & kLitTextured;
        DrawBatch* last = out.empty() ? nullptr : &out.back();
        if (last && last->variant == look.variant && last->mode == look.mode &&
            last->source == source && (!textured || last->texture == look.texture))
            last->indexCount += count;
        else
            out.push_back({first, count, look.variant, textured ? look.texture : kWhiteTexture,
                           look.mode, source});
        ++frame.stats.materialDraws;
        frame.stats.triangles += static_cast<int>(count / 3);
    }
}

bool FrameBuilder::HasParticles(const Camera& camera) const {
    for (const ParticleEmitter* emitter : lists.Emitters())
        if (camera.Sees(emitter->Owner().layer) && !emitter->Particles().empty()) return true;
    return false;
}

// Finds the pixel box around the projected bounds of the drawn objects, so that a camera showing a
// few near things need not clear the depth of the whole window. Once `whole` is set, measuring
// stops and depthRect stays empty.
void FrameBuilder::DepthUnder(const Matrix4x4& viewProj, bool whole, CameraPass& out) const {
    const auto width = static_cast<float>(frame.width);
    const auto height = static_cast<float>(frame.height);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const std::vector<DrawItem>* list : {&out.opaque, &out.blended}) {
        for (const DrawItem& item : *list) {
            if (whole) break;
            const RenderObject& o = frame.objects[item.object];
            for (int i = 0; i < 8 && !whole; ++i) {
                // Bits 0, 1 and 2 of i choose hi over lo on x, y and z: i = 5 is (hi.x, lo.y,
                // hi.z).
                const Vector3 corner =
                    o.model.MultiplyPoint({(i & 1) ? o.hi.x : o.lo.x, (i & 2) ? o.hi.y : o.lo.y,
                                           (i & 4) ? o.hi.z : o.lo.z});
                const float* m = viewProj.m;
                const float cx = m[0] * corner.x + m[4] * corner.y + m[8] * corner.z + m[12];
                const float cy = m[1] * corner.x + m[5] * corner.y + m[9] * corner.z + m[13];
                const float cw = m[3] * corner.x + m[7] * corner.y + m[11] * corner.z + m[15];
                if (cw < 1e-4f) {  // behind the eye: no bounded outline
                    whole = true;
                    break;
                }
                // Maps -1..1 to pixels: cx / cw = -0.5 in a window 800 wide gives 0.5 * 0.5 * 800
                // = 200.
                const float px = (cx / cw + 1.0f) * 0.5f * width;
                const float py = (cy / cw + 1.0f) * 0.5f * height;
                x0 = std::min(x0, px);
                x1 = std::max(x1, px);
                y0 = std::min(y0, py);
                y1 = std::max(y1, py);
            }
        }
    }
    out.clearWholeDepth = whole;
    out.depthRect = {};
    if (whole) return;
    // A pixel of margin each side for the rasteriser's rounding.
    const int left = std::max(static_cast<int>(std::floor(x0)) - 1, 0);
    const int bottom = std::max(static_cast<int>(std::floor(y0)) - 1, 0);
    const int right = std::min(static_cast<int>(std::ceil(x1)) + 1, frame.width);
    const int top = std::min(static_cast<int>(std::ceil(y1)) + 1, frame.height);
    if (left >= right || bottom >= top) return;  // draws nothing on screen
    // right and top lie one past the last pixel: x from 200.3 to 300.2 gives left 199, right 302
    // and a width of 103.
    out.depthRect = {left, bottom, right - left, top - bottom};
}

void FrameBuilder::LightView(const Matrix4x4& viewProj, Vector3 cameraPos, ViewLighting& out) {
    out.viewProj = viewProj;
    out.cameraPos = cameraPos;
    out.sunDir = sunDirection.Normalized();
    out.sunColor = sunColor;
    out.ambient = ambient;
    // The point lights nearest the camera light the whole view.
    pointLights.clear();
    // Lights without intensity are dropped before the cap, so they cannot take a slot from one
    // that shines.
    for (const Light* l : lists.Lights())
        if (l->type == LightType::Point && l->intensity > 0.0f) pointLights.push_back(l);
    std::sort(pointLights.begin(), pointLights.end(), [&](const Light* a, const Light* b) {
        return Vector3::Distance(a->GetTransform().Position(), cameraPos) <
               Vector3::Distance(b->GetTransform().Position(), cameraPos);
    });
    if (pointLights.size() > Light::kMaxPointLights) pointLights.resize(Light::kMaxPointLights);
    // Clearing first leaves the slots past pointCount at 0 instead of holding an earlier frame's
    // lights. A light takes four floats here and three in pointColor, so light 2 starts at 8 and
    // at 6.
    out.pointPosRange.fill(0.0f);
    out.pointColor.fill(0.0f);
    for (size_t i = 0; i < pointLights.size(); ++i) {
        const Light& l = *pointLights[i];
        const Vector3 p = l.GetTransform().Position();
        out.pointPosRange[i * 4 + 0] = p.x;
        out.pointPosRange[i * 4 + 1] = p.y;
        out.pointPosRange[i * 4 + 2] = p.z;
        // The floor keeps a zero or negative range out of the lighting data.
        out.pointPosRange[i * 4 + 3] = std::max(l.range, 0.01f);
        out.pointColor[i * 3 + 0] = l.color.r * l.intensity;
        out.pointColor[i * 3 + 1] = l.color.g * l.intensity;
        out.pointColor[i * 3 + 2] = l.color.b * l.intensity;
    }
    out.pointCount = static_cast<int>(pointLights.size());
}

void FrameBuilder::GatherSky(CameraPass& out) {
    // Only where no occluder covers the view: the sky is behind everything,
    // and a pass over the whole window would depth-test every pixel for the
    // few that the windows show.
    out.sky.clear();
    occlusion.OpenCells(skyOpen);
    // Pixels to clip space: in a window 800 wide, pixel 200 becomes 200 * 0.0025 - 1 = -0.5. An
    // open rectangle then gives two triangles, six corners.
    const float sx = 2.0f / static_cast<float>(frame.width),
                sy = 2.0f / static_cast<float>(frame.height);
    for (const OcclusionBuffer::Open& r : skyOpen) {
        const float x0 = static_cast<float>(r.x0) * sx - 1.0f,
                    x1 = static_cast<float>(r.x1) * sx - 1.0f;
        const float y0 = static_cast<float>(r.y0) * sy - 1.0f,
                    y1 = static_cast<float>(r.y1) * sy - 1.0f;
        out.sky.insert(out.sky.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
    }
}

// Particles become squares spanned by the camera's own right and up, so they face it and have to
// be built anew for each pass. Their corners are in world space, six per particle as there is no
// index list, and keep the emitters' order.
void FrameBuilder::GatherParticles(const Camera& camera, CameraPass& out) {
    out.particles.clear();
    const Quaternion rot = camera.GetTransform().Rotation();
    const Vector3 right = rot * Vector3::Right(), up = rot * Vector3::Up();
    for (const ParticleEmitter* emitter : lists.Emitters()) {
        if (!camera.Sees(emitter->Owner().layer)) continue;
        const float style = emitter->style == ParticleStyle::Flake ? 1.0f : 0.0f;
        for (const Particle& p : emitter->Particles()) {
            const float half = emitter->SizeOf(p) * 0.5f;
            const Color c = emitter->ColorOf(p);
            Vector3 ax = right * half, ay = up * half;
            if (emitter->style == ParticleStyle::Flake) {
                // Turn in the view plane and squash one side: a flake tumbling as it falls.
                const float a = p.angle * Mathf::Deg2Rad;
                const float ca = std::cos(a), sa = std::sin(a);
                // The squash factor runs from 0.25 to 1, so a flake never thins to nothing; at
                // angle 0 it is 1. The 1.7 keeps squash and turn out of step.
                ax = (right * ca + up * sa) * half;
                ay = (up * ca - right * sa) *
                     (half * (0.25f + 0.75f * std::fabs(std::cos(a * 1.7f))));
            }
            const Vector3 corners[4] = {p.position - ax - ay, p.position + ax - ay,
                                        p.position + ax + ay, p.position - ax + ay};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vector3& v = corners[k];
                out.particles.push_back(
                    {{v.x, v.y, v.z}, {uvs[k][0], uvs[k][1]}, style, {c.r, c.g, c.b, c.a}});
            }
            ++frame.stats.particles;
        }
    }
}

// A name keeps the number it gets on first use, since entries are only ever added to
// frame.textures; draw states and looks can therefore compare numbers instead of names.
uint32_t FrameBuilder::TextureKey(const std::string& name) {
    if (auto it = textureKeys.find(name); it != textureKeys.end()) return it->second;
    const auto key = static_cast<uint32_t>(frame.textures.size());
    frame.textures.push_back({name, 0});
    textureKeys.emplace(name, key);
    return key;
}

// A showing video wins over the material's own texture. AddDraws and LookOf both ask here and
// agree because videoTargets does not change during the passes; otherwise draws would be sorted by
// one texture and batched by another.
uint32_t FrameBuilder::TextureFor(const RenderObject& o, int materialIndex, const Material& m) {
    for (const VideoTarget& v : videoTargets)
        if (v.renderer == o.renderer && v.material == materialIndex) return v.texture;
    return TextureKey(m.mainTexture);
}
