#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/core/Vector2Extensions.h"
#include "game/core/Vector3Extensions.h"

namespace V3 = game::Vector3Extensions;
namespace V2 = game::Vector2Extensions;

namespace {
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Vector3Extensions, ClampToScalesOnlyLongVectors) {
    EXPECT_EQ(V3::ClampTo({3, 0, 4}, 10.0f), glm::vec3(3, 0, 4));
    EXPECT_EQ(V3::ClampTo({3, 0, 4}, 5.0f), glm::vec3(3, 0, 4));   // exactly at the limit
    expectNear(V3::ClampTo({3, 0, 4}, 2.5f), {1.5f, 0.0f, 2.0f});
    EXPECT_EQ(V2::ClampTo({3, 4}, 2.5f), glm::vec2(1.5f, 2.0f));
    EXPECT_EQ(V3::CompDist({1, 2, 3}, {1, 0, 0}), 13.0f);
}

TEST(Vector3Extensions, SmoothStepHalfwayAndClampedStep) {
    const glm::vec3 from(0, 10, -4), to(2, 20, 4);
    EXPECT_EQ(V3::SmoothStep(from, to, 0.5f), glm::vec3(1, 15, 0));
    EXPECT_EQ(V3::SmoothStep(from, to, 2.0f), to);
    EXPECT_EQ(V3::SmoothStep(from, to, -1.0f), from);
    // Eased, not linear: a quarter of the way in t is 0.15625 of the way in space.
    expectNear(V3::SmoothStep(from, to, 0.25f), from + (to - from) * 0.15625f);
}

TEST(Vector3Extensions, SwizzlesAndPlaneLifts) {
    const glm::vec3 v(1, 2, 3);
    EXPECT_EQ(V3::XZ(v), glm::vec3(1, 0, 3));
    EXPECT_EQ(V3::YZ(v), glm::vec3(0, 2, 3));
    EXPECT_EQ(V3::XY(2), glm::vec3(2, 2, 0));
    EXPECT_EQ(V3::XYZ(std::tuple<int, int, int>(4, 5, 6)), glm::vec3(4, 5, 6));
    EXPECT_EQ(V3::Map(v, V3::Pass, [](float y) { return -y; }, V3::Pass), glm::vec3(1, -2, 3));
    EXPECT_EQ(V3::V2D(v), glm::vec2(1, 3));
    EXPECT_EQ(V2::X_Y({1, 3}, 2), v);      // V2D's inverse at the same height
    EXPECT_EQ(V2::_XY({1, 2}, 3), v);
    EXPECT_EQ(V3::Minimum({4, -1, 2}), -1.0f);
    EXPECT_EQ(V3::Maximum({4, -1, 2}), 4.0f);
    EXPECT_EQ(V3::unit(glm::vec3(0.000001f, 0, 0)), glm::vec3(0.0f));
    expectNear(V3::unit({0, 0, -3}), {0, 0, -1});
}

TEST(Vector3Extensions, EulerOrderIsYThenXThenZ) {
    // Z first, then X, then Y (each about the world axes).
    const glm::vec3 angles(30, 45, 60);
    const glm::quat composed = V3::FromEuler({0, 45, 0}) * V3::FromEuler({30, 0, 0}) *
                               V3::FromEuler({0, 0, 60});
    const glm::vec3 probe(0.3f, -0.7f, 0.2f);
    expectNear(V3::FromEuler(angles) * probe, composed * probe);
    // 90 degrees about Y turns +X to -Z (right-handed, Y up).
    expectNear(V3::Rotation({0, 90, 0}) * glm::vec3(1, 0, 0), {0, 0, -1});
}

TEST(Vector3Extensions, ToEulerRoundTripsFromEuler) {
    const glm::vec3 cases[] = {
        {0, 0, 0}, {30, 45, 60}, {-80, 170, -120}, {10, -179, 179}, {89, 20, -20},
    };
    for (const glm::vec3& angles : cases) expectNear(V3::ToEuler(V3::FromEuler(angles)), angles, 2e-3f);

    // Out of the principal ranges and at gimbal lock the angles differ but the rotation
    // must survive the trip.
    const glm::vec3 others[] = {{120, 30, 40}, {90, 30, 40}, {-90, 10, 0}, {400, -30, 725}};
    const glm::vec3 probe(0.3f, -0.7f, 0.2f);
    for (const glm::vec3& angles : others) {
        const glm::quat q = V3::FromEuler(angles);
        expectNear(V3::FromEuler(V3::ToEuler(q)) * probe, q * probe, 1e-4f);
    }
}
