/*
 * A box collider that answers ray queries and pushes a round, upright body out sideways. Both work
 * in the box's own frame, where its faces line up with the axes, and turn the result back to world
 * space. World() supplies that frame from a cache, so queries go through it rather than reading
 * the transform themselves.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>
#include <limits>

#include "platform/physics/ColliderValueCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

VELMO_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Field("center", &BoxCollider::center)
        .Field("isTrigger", &BoxCollider::isTrigger)
        .Field("size", &BoxCollider::size);
}

// Rebuilds the cached box only when something it depends on has changed. center and size are
// compared by value because they are the collider's own fields, not part of the transform. The
// reference points at the cache, so a later rebuild changes what it shows.
const BoxCollider::WorldBox& BoxCollider::World() const {
    const Transform& t = GetTransform();
    const uint64_t version = t.WorldVersion();
    if (version == world.version && center == world.center && size == world.size) return world;
    world.version = version;
    world.center = center;
    world.size = size;
    world.worldCenter = t.TransformPoint(center);
    const Vector3 s = t.LossyScale();
    const Vector3& z = size;
    // fabs keeps the half extents positive under a mirroring (negative) scale; the slab test and
    // the clamps rely on that.
    world.half = {std::fabs(z.x * s.x) * 0.5f, std::fabs(z.y * s.y) * 0.5f,
                  std::fabs(z.z * s.z) * 0.5f};
    world.rotation = t.Rotation();
    world.inverse = world.rotation.Inverse();
    const Quaternion& r = world.rotation;
    const Vector3 h = world.half;
    const Vector3 ax = r * Vector3(h.x, 0, 0), ay = r * Vector3(0, h.y, 0),
                  az = r * Vector3(0, 0, h.z);
    // Summing the absolute parts of the three turned half axes gives the half size of the
    // enclosing world box. Half extents (1, 0.5, 1) turned 45 degrees about y give about (1.41,
    // 0.5, 1.41).
    const Vector3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                    std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                    std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    world.bounds = {world.worldCenter - e, world.worldCenter + e};
    const Vector3 up = r * Vector3::Up();
    // The fabs on up.y lets a box standing upside down count as upright too.
    world.upright = std::fabs(up.x) + std::fabs(up.z) <= 1e-6f * std::fabs(up.y);
    return world;
}

Bounds BoxCollider::WorldBounds() const {
    return World().bounds;
}

// Returns the distance along the ray, or -1 on a miss, which leaves normal untouched. The scale is
// already in w.half and the frame is only moved and turned, so distances in it equal world
// distances.
float BoxCollider::RaycastDistance(const Ray& ray, float maxDistance, Vector3& normal) const {
    // Slab test in the box's own frame.
    const WorldBox& w = World();
    const Vector3 o = w.inverse * (ray.origin - w.worldCenter);
    const Vector3 d = w.inverse * ray.direction;
    const Vector3 h = w.half;
    float tMin = 0.0f, tMax = maxDistance;
    int hitAxis = -1;
    float hitSign = 0.0f;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {h.x, h.y, h.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, otherwise this axis sets no limit. It also avoids dividing by nearly zero.
        if (std::fabs(ds[i]) < 1e-8f) {
            if (os[i] < -hs[i] || os[i] > hs[i]) return -1.0f;
            continue;
        }
        // With half extent 1, a ray from -5 heading +1 enters at 4 and leaves at 6, through the
        // negative face. Heading the other way the two swap, and so does the sign.
        float t1 = (-hs[i] - os[i]) / ds[i];
        float t2 = (hs[i] - os[i]) / ds[i];
        float sign = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        if (t1 > tMin) {
            tMin = t1;
            hitAxis = i;
            hitSign = sign;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1.0f;
    }
    Vector3 local;
    if (hitAxis == 0)
        local = {hitSign, 0, 0};
    else if (hitAxis == 1)
        local = {0, hitSign, 0};
    else if (hitAxis == 2)
        local = {0, 0, hitSign};
    else
        local = -ray.direction;  // the ray starts inside the box
    // The fallback normal for a start inside is already in world space, so only a face normal is
    // turned.
    normal = hitAxis >= 0 ? w.rotation * local : local;
    return tMin;
}

Vector3 BoxCollider::PushOut(Vector3 body, float radius, float bottom, float top) const {
    const WorldBox& w = World();
    // Touching does not count as overlap, so a body standing exactly on the top face is not
    // pushed.
    if (top <= w.bounds.min.y || bottom >= w.bounds.max.y) return {};
    // An upright box's footprint lies inside its bounds: a body farther than
    // its radius from them (and a little more, for rounding) is not touched.
    const float reach = radius + 1e-4f;
    if (w.upright && (body.x <= w.bounds.min.x - reach || body.x >= w.bounds.max.x + reach ||
                      body.z <= w.bounds.min.z - reach || body.z >= w.bounds.max.z + reach))
        return {};
    // The body's centre in the box frame; boxes of furniture stand upright, so
    // the horizontal footprint is the box's x/z rectangle.
    const Vector3 local = w.inverse * (body - w.worldCenter);
    const Vector3 h = w.half;
    // The nearest point of the footprint to the body's centre; it equals the centre when that lies
    // inside.
    const float cx = Mathf::Clamp(local.x, -h.x, h.x);
    const float cz = Mathf::Clamp(local.z, -h.z, h.z);
    float dx = local.x - cx, dz = local.z - cz;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= radius * radius) return {};
    Vector3 pushLocal;
    // Pushes away from the nearest point until the gap equals the radius: with h.x 1, radius 0.5
    // and the centre at x 1.2, the push is 0.3, to 1.5. Near zero distance there is no direction
    // to divide out.
    if (d2 > 1e-10f) {
        const float d = std::sqrt(d2);
        pushLocal = {dx / d * (radius - d), 0, dz / d * (radius - d)};
    } else {
        // The centre is inside the footprint: leave by the nearest side.
        const float px = h.x - std::fabs(local.x), pz = h.z - std::fabs(local.z);
        if (px < pz)
            pushLocal = {(local.x >= 0 ? 1.0f : -1.0f) * (px + radius), 0, 0};
        else
            pushLocal = {0, 0, (local.z >= 0 ? 1.0f : -1.0f) * (pz + radius)};
    }
    Vector3 push = w.rotation * pushLocal;
    push.y = 0;
    return push;
}
