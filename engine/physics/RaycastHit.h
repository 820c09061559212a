#pragma once
// What a ray, line, sphere or box query found. An empty hit has every pointer null and its
// point at the origin.
#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

struct RaycastHit {
    Vector3 point{0, 0, 0};   // world position of the contact (m)
    Vector3 normal{0, 0, 0};  // world surface normal at the point (unit)
    float distance = 0;       // m from the query's start along its direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
    Transform* transform = nullptr;  // the collider's transform
    GameObject* gameObject = nullptr;

    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
