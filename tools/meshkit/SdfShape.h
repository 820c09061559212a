#pragma once
// A body made of simple signed distance primitives (tapered capsules, ellipsoids, rounded
// boxes) joined with smooth unions, carved with smooth subtractions and coloured by paint
// volumes that add no geometry. Distances are in metres, negative inside.
#include <cstdint>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace meshkit {

class SdfShape {
public:
    enum class Kind { Capsule, Ellipsoid, Box };
    enum class Mode { Add, Subtract, Paint };

    struct Primitive {
        Kind kind = Kind::Capsule;
        Mode mode = Mode::Add;
        engine::Vector3 a;                 // capsule start / ellipsoid and box centre, m
        engine::Vector3 b;                 // capsule end, m
        float radiusA = 0.1f;              // capsule radius at a, m
        float radiusB = 0.1f;              // capsule radius at b, m
        engine::Vector3 extents{0.1f, 0.1f, 0.1f};  // ellipsoid radii / box half sizes, m
        engine::Quaternion rotation = engine::Quaternion::identity();  // ellipsoid and box axes
        float rounding = 0.0f;             // box corner radius, m
        float blend = 0.02f;               // smooth-union (or subtraction) width, m
        engine::Color color = engine::Color::white();
        uint16_t bone = 0;                 // skeleton bone the primitive moves with
    };

    struct Sample {
        float distance = 1e9f;             // m
        engine::Color color = engine::Color::white();
        uint16_t bone = 0;
    };

    std::vector<Primitive> primitives;
    float colorBlend = 0.015f;             // m: width over which neighbouring colours mix

    Primitive& AddCapsule(const engine::Vector3& a, const engine::Vector3& b, float ra, float rb, float blend,
                          const engine::Color& c, uint16_t bone);
    Primitive& AddEllipsoid(const engine::Vector3& centre, const engine::Vector3& radii, float blend,
                            const engine::Color& c, uint16_t bone,
                            const engine::Quaternion& rot = engine::Quaternion::identity());
    Primitive& AddBox(const engine::Vector3& centre, const engine::Vector3& half, float rounding, float blend,
                      const engine::Color& c, uint16_t bone,
                      const engine::Quaternion& rot = engine::Quaternion::identity());

    float Distance(const engine::Vector3& p) const;
    // Distance plus the colour and bone of the surface there.
    Sample Evaluate(const engine::Vector3& p) const;
    engine::Vector3 Gradient(const engine::Vector3& p, float h) const;
    // Box around every added primitive, grown by margin (m).
    engine::Bounds Extent(float margin) const;

    static float PrimitiveDistance(const Primitive& prim, const engine::Vector3& p);
};

}  // namespace meshkit
