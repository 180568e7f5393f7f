#pragma once
// Contacts of a capsule with one triangle of a triangle mesh, for Bullet's dispatcher. Bullet
// runs GJK for this pair, and capsules walking on meshes are the commonest contact of the game:
// here the closest points of the capsule's core segment and the triangle are found directly.
// Where the segment passes through the triangle (a capsule sunk into the ground), Bullet's own
// algorithm for the pair takes over. Internal to the physics world.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace engine {

class CapsuleTriangleAlgorithm : public btActivatingCollisionAlgorithm {
public:
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;  // Bullet's own for the pair
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* capsule,
                                                       const btCollisionObjectWrapper* triangle) override;
    };

    CapsuleTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* capsule,
                             const btCollisionObjectWrapper* triangle, btCollisionAlgorithmCreateFunc* fallback);
    ~CapsuleTriangleAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* capsule, const btCollisionObjectWrapper* triangle,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

private:
    btPersistentManifold* manifold_;  // shared with the mesh's algorithm, or owned
    bool ownManifold_ = false;
    btCollisionAlgorithmCreateFunc* fallback_;
};

} // namespace engine
