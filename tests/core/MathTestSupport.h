#pragma once
// Printers so failed comparisons show the values, and tolerant comparisons for angles.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    Vector3 e = q.eulerAngles();
    *os << "q(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") euler(" << e.x << ", " << e.y
        << ", " << e.z << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine

namespace mathtest {

// Within tol of each other, per component (for values that went through trigonometry).
inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float tol) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ") beyond " << tol;
}

// Same angle modulo 360, within tol degrees.
inline bool SameAngle(float a, float b, float tol) {
    return std::abs(engine::Mathf::DeltaAngle(a, b)) <= tol;
}

}  // namespace mathtest
