#pragma once
// Contacts of a capsule with one triangle of a triangle mesh, or with a box, for Bullet's
// dispatcher. Bullet runs GJK for these pairs, and capsules standing on ground are the commonest
// contacts of the game: here the closest points of the capsule's core segment and the other
// shape are found directly. Where the segment passes through the other shape (a capsule sunk
// into the ground), Bullet's own algorithm for the pair takes over. Internal to the physics world.
#include <new>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

namespace engine {

class CapsuleContactAlgorithm : public btActivatingCollisionAlgorithm {
public:
    template <class Algorithm>
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;  // Bullet's own for the pair
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Algorithm));
            return new (mem) Algorithm(ci, a, b, fallback);
        }
    };

    CapsuleContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                            const btCollisionObjectWrapper* b, btCollisionAlgorithmCreateFunc* fallback);
    ~CapsuleContactAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

protected:
    // Closest points of the segment p0-p1 and the other shape, in world space.
    struct Closest {
        bool deep = false;      // the segment passes through the shape, or touches it
        btVector3 onSegment, onShape;
        bool atEnd = true;      // onSegment is an end of the segment
        btVector3 end0, end1;   // the shape's points nearest p0 and p1
        btScalar margin = 0;    // the shape's rounding
    };
    virtual Closest closest(const btCollisionObjectWrapper* shape, const btVector3& p0, const btVector3& p1) const = 0;

private:
    void addContacts(const Closest& c, const btCollisionObjectWrapper* capsule, const btVector3& p0,
                     const btVector3& p1, btManifoldResult* result);

    btPersistentManifold* manifold_;  // shared with the caller's algorithm, or owned
    bool ownManifold_ = false;
    btCollisionAlgorithmCreateFunc* fallback_;
};

class CapsuleTriangleAlgorithm : public CapsuleContactAlgorithm {
public:
    using CapsuleContactAlgorithm::CapsuleContactAlgorithm;

protected:
    Closest closest(const btCollisionObjectWrapper* triangle, const btVector3& p0, const btVector3& p1) const override;
};

// The box may come first or second in the pair.
class CapsuleBoxAlgorithm : public CapsuleContactAlgorithm {
public:
    using CapsuleContactAlgorithm::CapsuleContactAlgorithm;

protected:
    Closest closest(const btCollisionObjectWrapper* box, const btVector3& p0, const btVector3& p1) const override;
};

} // namespace engine
