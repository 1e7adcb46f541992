/*
 * Derives world values from local ones on demand and keeps them until they are marked stale.
 * Questions climb the parent chain through Refresh, while MarkStale runs down through the children
 * and tells watchers. The inverse map has its own flag, so it is built only when asked for. The
 * world setters convert into the parent's frame and assign a local value, and that assignment does
 * the marking.
 */
#include "platform/scene/Transform.h"

#include "platform/core/Matrix4x4.h"
#include "platform/scene/SceneObject.h"

namespace {

// Numbers every recomputation of world values, across all transforms, so a
// version is never seen twice.
uint64_t lastWorldVersion = 0;

}  // namespace

Transform* Transform::Parent() const {
    SceneObject* p = owner.Parent();
    return p ? &p->transform : nullptr;
}

// A watcher has a single next link, so it may be on one list at a time and must be added only
// once; adding the head again would link it to itself.
void Transform::AddWatcher(TransformWatcher& watcher) {
    watcher.nextWatcher = watchers;
    watchers = &watcher;
}

void Transform::RemoveWatcher(TransformWatcher& watcher) {
    // Walks the links rather than the watchers, so the head needs no special case; a watcher not
    // found leaves the list as it is.
    TransformWatcher** link = &watchers;
    while (*link && *link != &watcher) link = &(*link)->nextWatcher;
    if (*link) *link = watcher.nextWatcher;
    watcher.nextWatcher = nullptr;
}

void Transform::MarkStale() {
    if (stale) return;  // so is everything under it
    stale = true;
    // A watcher must not remove itself during the call: RemoveWatcher clears the link that the
    // loop reads next.
    for (TransformWatcher* w = watchers; w; w = w->nextWatcher) w->WorldValuesStale();
    for (SceneObject* child : owner.Children()) child->transform.MarkStale();
}

void Transform::Refresh() const {
    if (!cache) cache = std::make_unique<Cache>();
    WorldValues& w = cache->world;
    const Transform* p = Parent();
    const Quaternion& r = localRotation.value;
    const Vector3& s = localScale.value;
    // The local map is rotation after scale: its axes are the rotated, scaled unit axes.
    const Vector3 ax = r * Vector3(s.x, 0, 0), ay = r * Vector3(0, s.y, 0),
                  az = r * Vector3(0, 0, s.z);
    if (p) {
        // Refreshes a stale parent first, so an up-to-date transform never has a stale ancestor;
        // MarkStale's early stop depends on this.
        const WorldValues& pw = p->World();
        w.x = pw.Direction(ax);
        w.y = pw.Direction(ay);
        w.z = pw.Direction(az);
        // With an unturned parent at x 10 and scale 2, local x 3 becomes 10 + 2 * 3 = 16.
        w.origin = pw.Point(localPosition.value);
        w.rotation = pw.rotation * r;
        // Multiplied axis by axis without regard to rotation, so under a turned, unevenly scaled
        // parent it is only approximate; the axes above hold the full map.
        w.lossyScale = Vector3::Scale(pw.lossyScale, s);
    } else {
        w.x = ax;
        w.y = ay;
        w.z = az;
        w.origin = localPosition.value;
        w.rotation = r;
        w.lossyScale = s;
    }
    w.version = ++lastWorldVersion;
    stale = false;
    cache->inverseStale = true;
}

const Transform::Affine& Transform::WorldToLocal() const {
    World();  // a refresh makes the inverse stale
    Affine& worldToLocal = cache->worldToLocal;
    if (!cache->inverseStale) return worldToLocal;
    // This level undone (moved back, turned back, unscaled; a zero scale gives
    // 0 on its axis) after the parent's own inverse.
    const Quaternion back = localRotation.value.Inverse();
    const Vector3& s = localScale.value;
    auto inv = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
    const Vector3 k{inv(s.x), inv(s.y), inv(s.z)};
    Affine local;
    // Each unit axis is turned back first and then unscaled, the reverse of Refresh. At x 10 with
    // scale 2 and no turn, the origin is -5, so world x 16 gives 16 * 0.5 - 5 = 3.
    local.x = Vector3::Scale(back * Vector3(1, 0, 0), k);
    local.y = Vector3::Scale(back * Vector3(0, 1, 0), k);
    local.z = Vector3::Scale(back * Vector3(0, 0, 1), k);
    local.origin = local.Direction(-localPosition.value);
    if (const Transform* p = Parent()) {
        const Affine& pi = p->WorldToLocal();
        // A world point passes through the parent's inverse first and this level second, so the
        // parent's axes and origin are mapped by local.
        worldToLocal.x = local.Direction(pi.x);
        worldToLocal.y = local.Direction(pi.y);
        worldToLocal.z = local.Direction(pi.z);
        worldToLocal.origin = local.Point(pi.origin);
    } else {
        worldToLocal = local;
    }
    cache->inverseStale = false;
    return worldToLocal;
}

void Transform::SetPosition(Vector3 worldPoint) {
    const Transform* p = Parent();
    localPosition = p ? p->InverseTransformPoint(worldPoint) : worldPoint;
}

void Transform::SetRotation(Quaternion worldRotation) {
    const Transform* p = Parent();
    // Solves parent * local = world for local. Normalizing keeps rounding errors from building up
    // over repeated turns.
    localRotation =
        p ? (p->Rotation().Inverse() * worldRotation).Normalized() : worldRotation.Normalized();
}

void Transform::Rotate(Vector3 axis, float degrees) {
    // The new turn stands on the left so that the axis is taken in world space; on the right it
    // would be the object's own axis.
    SetRotation(Quaternion::AngleAxis(degrees, axis) * Rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    SetRotation(Quaternion::LookRotation(worldTarget - Position(), up));
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    const WorldValues& w = World();
    Matrix4x4 m;
    // Axes and origin become the matrix columns. Row 3 is not written, so it stays as a default
    // Matrix4x4 has it.
    const Vector3* columns[4] = {&w.x, &w.y, &w.z, &w.origin};
    for (int c = 0; c < 4; ++c) {
        m.At(0, c) = columns[c]->x;
        m.At(1, c) = columns[c]->y;
        m.At(2, c) = columns[c]->z;
    }
    return m;
}
