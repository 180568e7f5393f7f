#pragma once
// Position, rotation and scale of an object, local to its parent, and the parent-child tree.
// World values are derived from the parent chain; the world matrix is kept until this
// object or an ancestor moves, as renderers and queries read it many times a frame.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;

// Euler angles in degrees, applied Z first, then X, then Y (rotation = Ry * Rx * Rz).
glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);  // degrees, each in [0, 360)
// The rotation that turns +Z towards `forward` with +Y as close to `up` as possible.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        moved();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        moved();
    }
    glm::vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& degrees) {
        localRotation_ = eulerToQuat(degrees);
        moved();
    }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const glm::vec3& degrees) { setRotation(eulerToQuat(degrees)); }

    glm::vec3 forward() const;  // world +Z of this object
    glm::vec3 right() const;    // world +X
    glm::vec3 up() const;       // world +Y
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const glm::vec3& localEulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(localEulerDegrees)); }

    glm::mat4 localMatrix() const;
    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const;        // rotation only
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const;  // rotation only

    Transform* parent() const { return parent_; }
    // keepWorldPose keeps the world position, rotation and (as far as possible) scale.
    void setParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(-1); }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform* ancestor) const;
    Transform* root();

private:
    friend class SceneObject;
    friend class World;
    // Drops the kept world matrix and rotation of this object. Those below notice when next
    // read, as their parent's stamp moved on: a move costs the same however big the subtree.
    void moved() { worldStale_ = rotationStale_ = true; }

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The kept world matrix and rotation, each with a stamp that moves on whenever it is
    // computed again, and the parent's stamp it was computed from.
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable uint64_t worldStamp_ = 0, parentWorldStamp_ = 0;
    mutable uint64_t rotationStamp_ = 0, parentRotationStamp_ = 0;
    mutable bool worldStale_ = true;
    mutable bool rotationStale_ = true;
};

} // namespace engine
