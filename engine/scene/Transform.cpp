/*
 * Keeps each object's local pose and derives its world pose from it on demand. Setters write local
 * values and mark the whole subtree dirty; world getters first bring the dirty ancestors up to
 * date from the top down, then the transform itself, and cache the result. World setters convert
 * into the parent's space and store local values. The hierarchy is held twice, as parent_ and as
 * the parent's child list or the scene's root list, and the parenting methods change both
 * together.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"

namespace engine {

// The pose itself is written by the scene loader's "transform" block, not as fields.
BRAWLER_COMPONENT(Transform, Component) {}

Transform::~Transform() = default;

// Both walks below recurse while the hierarchy is shallow (as fast as it gets, and every rig
// is), then carry on with a work list: a hierarchy may be thousands of levels deep.
constexpr int kRecursionDepth = 64;

void Transform::MarkDirty() { MarkDirtyFrom(0); }

// Does not stop at transforms that are already dirty, because hasChanged may have been cleared on
// them since and has to be set again.
void Transform::MarkDirtyFrom(int depth) {
    worldDirty_ = true;
    hasChanged = true;
    if (depth < kRecursionDepth) {
        for (Transform* c : children_) c->MarkDirtyFrom(depth + 1);
        return;
    }
    std::vector<Transform*> stack(children_.begin(), children_.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->worldDirty_ = true;
        t->hasChanged = true;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
}

// A dirty transform's descendants are all dirty (MarkDirty marks the whole subtree), so the
// dirty ones are a chain from this one up to the first clean ancestor or the root.
void Transform::RecomputeWorld() const {
    if (worldDirty_) RecomputeChain(0);
}

// RecomputeSelf reads the parent's cached pose, so dirty ancestors must be done first.
void Transform::RecomputeChain(int depth) const {
    if (parent_ && parent_->worldDirty_) {
        if (depth < kRecursionDepth) {
            parent_->RecomputeChain(depth + 1);
        } else {
            std::vector<const Transform*> chain;
            // Gathered from the parent upwards and then worked through backwards, so the topmost
            // dirty ancestor is computed first.
            for (const Transform* t = parent_; t && t->worldDirty_; t = t->parent_) chain.push_back(t);
            for (size_t i = chain.size(); i-- > 0;) chain[i]->RecomputeSelf();
        }
    }
    RecomputeSelf();
}

// Needs a clean parent. It is const yet writes the cached world values, so merely reading a world
// pose can change them.
void Transform::RecomputeSelf() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        const Matrix4x4& pm = parent_->localToWorld_;
        worldPosition_ = pm.MultiplyPoint3x4(localPosition_);
        // Normalized at each level so that rounding errors do not build up down a deep chain.
        worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
        localToWorld_ = pm * local;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        localToWorld_ = local;
    }
    worldDirty_ = false;
}

static bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The Assign methods store the local value without marking anything dirty. The caller must follow
// with MarkDirty, or with one MarkChanged for a batch, or world poses stay stale. False means
// nothing was stored.
bool Transform::AssignLocalPosition(const Vector3& p) {
    if (!finite(p)) {
        Diag::Error("object '" + Path() + "': refused a non-finite position");
        return false;
    }
    localPosition_ = p;
    return true;
}

// Returns true even for a bad rotation, since identity has then been stored and the subtree still
// needs marking. (0,0,0,2) has a squared length of 4 and is stored as (0,0,0,1).
bool Transform::AssignLocalRotation(const Quaternion& q) {
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Also catches finite components whose squares overflow a float, such as 1e20.
    if (!std::isfinite(len2) || len2 < 1e-12f) {
        Diag::Error("object '" + Path() + "': refused a zero or non-finite rotation; identity used");
        localRotation_ = Quaternion::identity();
    } else {
        localRotation_ = q.Normalized();
    }
    return true;
}

// Zero and negative scales are accepted.
bool Transform::AssignLocalScale(const Vector3& s) {
    if (!finite(s)) {
        Diag::Error("object '" + Path() + "': refused a non-finite scale");
        return false;
    }
    localScale_ = s;
    return true;
}

void Transform::SetLocalPosition(const Vector3& p) {
    if (AssignLocalPosition(p)) MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    AssignLocalRotation(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (AssignLocalScale(s)) MarkDirty();
}

// Marks a batch of transforms written through the Assign methods, visiting each subtree once. If
// the list holds an arm and the hand below it, the arm's walk stamps both and the hand's turn ends
// at once; in the other order the arm's walk skips the hand.
void Transform::MarkChanged(const std::vector<Transform*>& written) {
    static uint64_t stamp = 0;
    if (written.empty()) return;
    ++stamp;  // from 1: 0 is what a transform starts with
    for (Transform* t : written) t->MarkStamped(stamp, 0);
}

// A subtree already marked in this batch is marked whole, so the walk stops at it.
void Transform::MarkStamped(uint64_t stamp, int depth) {
    if (markStamp_ == stamp) return;
    markStamp_ = stamp;
    worldDirty_ = true;
    hasChanged = true;
    if (depth < kRecursionDepth) {
        for (Transform* c : children_) c->MarkStamped(stamp, depth + 1);
        return;
    }
    std::vector<Transform*> stack(children_.begin(), children_.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Skips this transform together with its descendants, which were stamped earlier in the
        // batch.
        if (t->markStamp_ == stamp) continue;
        t->markStamp_ = stamp;
        t->worldDirty_ = true;
        t->hasChanged = true;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
}

Vector3 Transform::position() const {
    RecomputeWorld();
    return worldPosition_;
}

Quaternion Transform::rotation() const {
    RecomputeWorld();
    return worldRotation_;
}

// The reference points at the cache, which a later recompute overwrites; copy the matrix to keep
// the old value.
const Matrix4x4& Transform::localToWorldMatrix() const {
    RecomputeWorld();
    return localToWorld_;
}

// Inverted anew on each call, so take it once when converting many points.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Multiplies the scales up the chain and ignores rotations: 2 under a parent of 3 gives 6. With
// rotated, unevenly scaled ancestors this is only an approximation.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    if (!finite(p)) {
        Diag::Error("object '" + Path() + "': refused a non-finite position");
        return;
    }
    // The parent's inverse matrix turns the world point into a local one: under an unrotated,
    // unscaled parent at (10,0,0), world (12,0,0) is stored as (2,0,0).
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

// Checks the rotation before it is combined with the parent's, so that the fallback is identity in
// world space. Left to AssignLocalRotation, it would be identity relative to the parent.
void Transform::SetRotation(const Quaternion& q) {
    Quaternion world = q;
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(len2) || len2 < 1e-12f) {
        Diag::Error("object '" + Path() + "': refused a zero or non-finite rotation; identity used");
        world = Quaternion::identity();
    }
    world = world.Normalized();
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

// The two steps are independent: a refused position does not keep the rotation from being set.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

// Multiplying on the right turns about the transform's own axes, and multiplying the world
// rotation on the left turns about the world's.
void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion r = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    Quaternion r = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

// Turns the offset from the point and then the transform itself by the same rotation, so it keeps
// the same side towards the point. A half turn about the y axis through the origin takes (1,0,0)
// to (-1,0,0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion r = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 dir = worldPosition - position();
    if (dir.sqrMagnitude() < 1e-12f) return;  // looking at itself: keep the rotation
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// Keeps the order of the other children and leaves the child's parent_ alone, which the caller
// must update.
void Transform::RemoveChild(Transform* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

// Moves the transform to the end of the new parent's children, or to the scene's roots for null.
// With worldPositionStays the local pose is rewritten to keep the world pose; otherwise the local
// values stay and the object may jump. Refused moves change nothing.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A leaf has no descendants to be parented to, which spares the walk up for every object built.
    if (newParent && (newParent == this || (!children_.empty() && newParent->IsChildOf(this)))) {
        Diag::Error("object '" + Path() + "': cannot become a child of its own descendant '" + newParent->Path() + "'");
        return;
    }
    GameObject* go = gameObject();
    Scene* scene = go->scene();
    if (newParent && newParent->gameObject()->scene() != scene) {
        Diag::Error("object '" + Path() + "': cannot be parented to '" + newParent->Path() + "' of another scene");
        return;
    }
    // Only a live scene's objects wake or sleep on a move; detached ones (the loader's, clones
    // being built) skip the walk up to the root, which made deep hierarchies quadratic to build.
    bool tracksActivation = scene && scene->live();
    // Read before the move, to be compared with the state under the new parent.
    bool wasActive = tracksActivation && go->activeInHierarchy();
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // The world pose has to be taken while the old parent is still in place.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }

    // Done before the links change, together with dropping this object's remembered active state,
    // which depended on the old parent.
    GameObject::BumpHierarchyEpoch();
    go->ForgetActiveInHierarchy();
    if (parent_) parent_->RemoveChild(this);
    else if (scene) scene->RemoveRoot(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    else if (scene) scene->AddRoot(this);

    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? (parent_->rotation().Inverse() * worldRot).Normalized() : worldRot;
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1, 1, 1);
        // A world scale of 6 under a parent scale of 3 becomes 2. Where the parent's scale is
        // almost zero no quotient is usable, so the world value is kept as it is.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        localScale_ = Vector3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
    }
    worldDirty_ = false;  // force MarkDirty to walk the subtree
    hasChanged = false;
    MarkDirty();

    if (!tracksActivation) return;
    bool nowActive = go->activeInHierarchy();
    // Moving an active object under an inactive parent gives true before and false after, so
    // deactivation is passed on; equal states need no notice.
    if (wasActive != nowActive) go->PropagateActivation(nowActive);
}

// Takes the transform out of its parent's list or the scene's roots without making it a root,
// rewriting its pose or passing on activation. Its own children stay attached.
void Transform::DetachFromParentForDestroy() {
    GameObject::BumpHierarchyEpoch();
    gameObject()->ForgetActiveInHierarchy();
    if (parent_) parent_->RemoveChild(this);
    else if (gameObject()->scene()) gameObject()->scene()->RemoveRoot(this);
    parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Diag::Error("object '" + Path() + "': child index " + std::to_string(index) + " is out of range (" +
                    std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

// An object with neither a parent nor a scene has no siblings and reports 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& sib = parent_->children_;
        return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
    }
    if (Scene* s = gameObject()->scene()) return s->RootIndex(this);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject::BumpHierarchyEpoch();  // scene order changed
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
        // Clamped after the removal, so the size itself is the last valid place: with three
        // siblings, index 9 becomes 2, the end of the remaining two.
        index = std::clamp(index, 0, static_cast<int>(sib.size()));
        sib.insert(sib.begin() + index, this);
    } else if (Scene* s = gameObject()->scene()) {
        s->SetRootIndex(this, index);
    }
}

// For a child, the huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Goes down one level per name and takes the first child that matches, without trying later
// siblings of the same name. Names are relative to this transform, which is itself not matched.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Empty parts are skipped, so "arm//hand" finds the same as "arm/hand", and an empty path
        // returns this transform.
        if (!part.empty()) {
            const Transform* next = nullptr;
            for (Transform* c : current->children_)
                if (c->gameObject()->name() == part) {
                    next = c;
                    break;
                }
            if (!next) return nullptr;
            current = next;
        }
        // Steps over the slash. After the last part this passes the end of the path, which stops
        // the loop.
        start = end + 1;
    }
    return const_cast<Transform*>(current);
}

std::string Transform::Path() const {
    if (!gameObject()) return "?";
    // Gathered leaf-first, then joined once: prepending name by name is quadratic in the depth.
    std::vector<const std::string*> names;
    size_t length = 0;
    for (const Transform* t = this; t; t = t->parent_) {
        names.push_back(&t->gameObject()->name());
        // One extra for the slash after each name; the last name has none, so the reserve is one
        // character more than needed.
        length += names.back()->size() + 1;
    }
    std::string p;
    p.reserve(length);
    // Runs from the root, gathered last, to this transform at index 0, which gets no slash after
    // it.
    for (size_t i = names.size(); i-- > 0;) {
        p += *names[i];
        if (i) p += '/';
    }
    return p;
}

void Transform::DetachChildren() {
    // SetParent removes each child from children_, so the loop walks a copy. The children become
    // scene roots and keep their world pose.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace engine
