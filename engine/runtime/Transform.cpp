/*
 * Turns local poses into world poses and back, and edits the parent-child tree. A read climbs to
 * the root first: each node brings its parent's kept matrix or rotation up to date, then rebuilds
 * its own if it is stale or the parent's stamp differs from the one it was built from. World
 * setters convert their value to a local one through the parent and mark the node stale. setParent
 * relinks the tree and tells the World when an object joins or leaves the roots.
 */
#include "engine/runtime/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/runtime/SceneObject.h"
#include "engine/runtime/World.h"

namespace engine {
namespace {
constexpr float kDeg = 0.017453292f;

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float; this brings it back
    // to 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
} // namespace

glm::quat eulerToQuat(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(degrees.x * kDeg, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(degrees.y * kDeg, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(degrees.z * kDeg, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// x comes from asin, so it lies within -90 to 90 before wrapping. Steeper input comes back as an
// equal turn: (120, 0, 0) reads as (60, 180, 180).
glm::vec3 quatToEuler(const glm::quat& q) {
    // Inverse of Ry * Rx * Rz: read the angles off the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for Ry*Rx*Rz the element (row 1, col 2) is -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    // cos(x) is a factor of both arguments of each atan2 and cancels out, but from about 89.2
    // degrees on it is too small to rely on.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        // y now carries what is left of both turns: (90, 50, 20) comes back as (90, 30, 0).
        z = 0.0f;
    }
    return {wrapDegrees(x / kDeg), wrapDegrees(y / kDeg), wrapDegrees(z / kDeg)};
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // With up parallel to forward the cross product vanishes, so +Z stands in for up: looking
    // along +Y gives r = -X and u = +Z. If forward lies along Z too, r becomes +X.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (!parent_) {
        if (worldStale_) {
            world_ = localMatrix();
            worldStale_ = false;
            ++worldStamp_;
        }
        return world_;
    }
    // Must come before the stamps are compared, as this call may rebuild the parent and advance
    // its stamp.
    const glm::mat4& above = parent_->localToWorldMatrix();
    if (worldStale_ || parentWorldStamp_ != parent_->worldStamp_) {
        world_ = above * localMatrix();
        parentWorldStamp_ = parent_->worldStamp_;
        worldStale_ = false;
        ++worldStamp_;
    }
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    if (!parent_) {
        if (rotationStale_) {  // only the stamp: a root's rotation is its own
            rotationStale_ = false;
            ++rotationStamp_;
        }
        return localRotation_;
    }
    // Kept like the world matrix: the parts of a rig ask for it many times a frame.
    const glm::quat above = parent_->rotation();
    if (rotationStale_ || parentRotationStamp_ != parent_->rotationStamp_) {
        worldRotation_ = glm::normalize(above * localRotation_);
        parentRotationStamp_ = parent_->rotationStamp_;
        rotationStale_ = false;
        ++rotationStamp_;
    }
    return worldRotation_;
}

// Multiplies scales axis by axis up the chain and ignores rotation, so under a rotated, unevenly
// scaled parent it only approximates the real stretch.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    moved();
}

void Transform::setRotation(const glm::quat& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    moved();
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 d = target - position();
    if (glm::length(d) > 1e-6f) setRotation(lookRotation(d, worldUp));
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::transformDirection(const glm::vec3& d) const { return rotation() * d; }

glm::vec3 Transform::inverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

// Counts the object as its own child, which also makes setParent refuse to hang an object under
// itself.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) return;  // would make a cycle
    // The world pose has to be read while the old parent is still linked; afterwards the same
    // calls would answer for the new one.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    const bool wasActive = owner_.activeInHierarchy();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        owner_.world().rootChanged(&owner_, false);
    }
    parent_ = parent;
    // Stamps of two parents can be equal by chance, so the kept values are dropped outright when
    // the parent changes.
    moved();
    if (parent_)
        parent_->children_.push_back(this);
    else
        owner_.world().rootChanged(&owner_, true);

    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 becomes local 0.5. An axis the parent flattens
        // to 0 can't be divided, so it takes the world value as its local one.
        setLocalScale(glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    }
    owner_.hierarchyActivityChanged(wasActive);
}

int Transform::siblingIndex() const {
    if (!parent_) return owner_.rootIndex();
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts positions with this object already taken out: moving A to 1 in A, B, C
    // gives B, A, C. Negative or too large means last.
    if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
    s.insert(s.begin() + index, this);
}

// An empty path gives this object itself. Each step takes the first child of that name and never
// backtracks: if only the second of two children "A" has a "B", "A/B" gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : current->children_)
            if (c->owner_.name() == name) {
                next = c;
                break;
            }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

} // namespace engine
