#pragma once
// Position, rotation and scale in a parent-child hierarchy. World values are cached and
// recomputed lazily after any change above them.
#include <cstdint>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { Self, World };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // Local pose (relative to the parent).
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(const Vector3& p);
    // Non-unit rotations are normalised; a zero or non-finite one becomes identity with a diagnostic.
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e.x, e.y, e.z)); }

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e.x, e.y, e.z)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    // Axes of the world rotation.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return rotation().Inverse() * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    // Euler degrees about the object's own axes (Space::Self) or the world axes.
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    // Hierarchy. New children go last. SetParent keeps the world pose unless told otherwise.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null (with a diagnostic) when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;  // true for itself too
    // "A/B/C" below this transform; null when a step is missing.
    Transform* Find(std::string_view path) const;
    // Path from the scene root, "Root/Child/Leaf".
    std::string Path() const;
    void DetachChildren();
    // Destruction only: unlink without touching activation or world pose.
    void DetachFromParentForDestroy();

    // Set by anything that moves the object (physics uses it to push the body before its step).
    bool hasChanged = false;

    // For writers of many transforms at once (an animated skeleton writes every bone): each
    // Assign* stores a local value as its Set* twin would (false when it refused it) without
    // touching the hierarchy; MarkChanged then marks every written subtree once, where one Set*
    // per bone marks the bones below it again for each bone above them.
    bool AssignLocalPosition(const Vector3& p);
    bool AssignLocalRotation(const Quaternion& q);
    bool AssignLocalScale(const Vector3& s);
    static void MarkChanged(const std::vector<Transform*>& written);

private:
    void MarkDirty();
    void RecomputeWorld() const;
    void RecomputeSelf() const;  // parent already up to date
    void RecomputeChain(int depth) const;
    void MarkDirtyFrom(int depth);
    void MarkStamped(uint64_t stamp, int depth);
    void RemoveChild(Transform* child);

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    uint64_t markStamp_ = 0;  // the MarkChanged batch that last marked this one
    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Matrix4x4 localToWorld_;
};

}  // namespace engine
