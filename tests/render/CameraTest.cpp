#include <cmath>
#include <gtest/gtest.h>

#include "render/Camera.h"

using namespace orvella;

namespace {

Camera makeCamera(double width, double height, double fov = 1.0) {
    Camera c;
    c.position = Vec3d(1, 2, 3);
    c.forward = Vec3d(1, 0, 0);
    c.up = Vec3d(0, 0, 1);
    c.right = c.forward.cross(c.up);
    c.fieldOfView = fov;
    c.zNear = 0.01;
    c.zFar = 1e5;
    c.screenWidth = width;
    c.screenHeight = height;
    c.scaleFactor = 2;
    c.needsUpdate = true;
    return c;
}

// The scene point at horizontal angle h (toward right) and vertical angle v (toward up) from the axis.
Vec3d direction(const Camera& c, double h, double v) {
    return c.position + c.forward + c.right * std::tan(h) + c.up * std::tan(v);
}

} // namespace

TEST(Camera, FieldOfViewSpansTheLongerSide) {
    struct Case {
        double width, height, horizontalHalf, verticalHalf;
    };
    const Case cases[] = {
        {2048, 1536, 0.5, std::atan(std::tan(0.5) * 1536 / 2048)}, // landscape: horizontal
        {1536, 2048, std::atan(std::tan(0.5) * 1536 / 2048), 0.5}, // portrait: vertical
        {1000, 1000, 0.5, 0.5},                                    // square: both
    };
    for (const auto& k : cases) {
        Camera c = makeCamera(k.width, k.height);
        Vec2d edgeX = c.project(direction(c, k.horizontalHalf, 0));
        Vec2d edgeY = c.project(direction(c, 0, k.verticalHalf));
        EXPECT_NEAR(edgeX[0], k.width, 1e-6) << k.width << "x" << k.height;
        EXPECT_NEAR(edgeY[1], k.height, 1e-6) << k.width << "x" << k.height;
        // The side planes pass through those edges.
        auto n = c.frustumPlaneNormals();
        EXPECT_NEAR(n[3].dot(direction(c, k.horizontalHalf, 0) - c.position), 0, 1e-12);
        EXPECT_NEAR(n[0].dot(direction(c, 0, k.verticalHalf) - c.position), 0, 1e-12);
    }
}

TEST(Camera, ProjectsAheadToTheCentreAndUpRightAboveRight) {
    Camera c = makeCamera(2048, 1536);
    Vec2d centre = c.project(c.position + c.forward * 10.0);
    EXPECT_NEAR(centre[0], 1024, 1e-9);
    EXPECT_NEAR(centre[1], 768, 1e-9);
    Vec2d p = c.project(direction(c, 0.1, 0.1));
    EXPECT_GT(p[0], 1024);
    EXPECT_GT(p[1], 768);
    // Straight behind the eye: the projection lands inside the screen, yet it is not visible.
    Vec3d behind = c.position - c.forward * 5.0 + c.up * 0.01;
    Vec2d q = c.project(behind);
    EXPECT_TRUE(q[0] > 0 && q[0] < 2048 && q[1] > 0 && q[1] < 1536);
    EXPECT_FALSE(c.isVisible(behind));
    EXPECT_TRUE(c.isVisible(c.position + c.forward));
}

TEST(Camera, VisibilityAgreesWithTheFrustumPlanes) {
    Camera c = makeCamera(1200, 800, 0.9);
    c.lookAtWithUp(Vec3d(3, 5, 4), Vec3d(0, 0, 1));
    auto normals = c.frustumPlaneNormals();
    int inside = 0;
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 20; ++j) {
            // Steps that never land exactly on an edge.
            Vec3d p = direction(c, i * 0.031, j * 0.031);
            bool byPlanes = true;
            for (const auto& n : normals)
                byPlanes = byPlanes && n.dot(p - c.position) >= 0;
            EXPECT_EQ(c.isVisible(p), byPlanes) << i << ", " << j;
            inside += byPlanes;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_LT(inside, 41 * 41);
    for (const auto& n : normals)
        EXPECT_NEAR(n.length(), 1, 1e-12);
}

TEST(Camera, TopAndBottomNormalsLookingAlongXWithUpZ) {
    Camera c = makeCamera(2048, 1536);
    auto n = c.frustumPlaneNormals();
    for (int i : {0, 1}) {
        EXPECT_NEAR(n[std::size_t(i)][1], 0, 1e-15);
        EXPECT_GT(n[std::size_t(i)][0], 0);
    }
    EXPECT_LT(n[0][2], 0); // top plane's inward normal points down
    EXPECT_GT(n[1][2], 0);
    // The left plane's inward normal points to the right, the right plane's to the left.
    EXPECT_GT(n[2].dot(c.right), 0);
    EXPECT_LT(n[3].dot(c.right), 0);
}

TEST(Camera, MetalProjectionMapsNearToZeroAndFarToOne) {
    Camera c = makeCamera(2048, 1536);
    Mat4d gl = c.projectionMatrix();
    Mat4d metal = c.metalProjectionMatrix();
    EXPECT_NEAR(metal.at(0, 0), gl.at(0, 0), 1e-9);
    EXPECT_NEAR(metal.at(1, 1), gl.at(1, 1), 1e-9);
    auto depth = [](const Mat4d& m, double distance) {
        Vec4d v = m.transform(Vec4d(0, 0, -distance, 1));
        return v[2] / v[3];
    };
    EXPECT_NEAR(depth(metal, c.zNear), 0, 1e-12);
    EXPECT_NEAR(depth(metal, c.zFar), 1, 1e-9);
    EXPECT_NEAR(depth(gl, c.zNear), -1, 1e-9);
    EXPECT_NEAR(depth(gl, c.zFar), 1, 1e-9);
}

TEST(Camera, CopyWithNewClippingKeepsTheViewMatrix) {
    Camera original = makeCamera(800, 600);
    Mat4d view = original.viewMatrix();
    Camera copy = original;
    copy.zNear = 1;
    copy.zFar = 10;
    copy.needsUpdate = true;
    Mat4d metal = copy.metalProjectionMatrix();
    EXPECT_NEAR(metal.at(2, 2), -10.0 / 9.0, 1e-12);
    EXPECT_NEAR(metal.at(2, 3), -10.0 / 9.0, 1e-12);
    EXPECT_FALSE(copy.needsUpdate);
    EXPECT_EQ(copy.viewMatrix(), view);
    // The original is untouched.
    EXPECT_NEAR(original.metalProjectionMatrix().at(2, 2), -1e5 / (1e5 - 0.01), 1e-12);
}

TEST(Camera, LookAtTurnsTowardTheTarget) {
    Camera c = makeCamera(800, 600);
    c.needsUpdate = false;
    c.lookAtWithUp(c.position + Vec3d(0, 3, 0), Vec3d(0, 1, 1));
    EXPECT_TRUE(c.needsUpdate);
    EXPECT_NEAR((c.forward - Vec3d(0, 1, 0)).length(), 0, 1e-15);
    EXPECT_NEAR((c.up - Vec3d(0, 0, 1)).length(), 0, 1e-15);
    EXPECT_NEAR((c.right - Vec3d(1, 0, 0)).length(), 0, 1e-15);
    // lookAt keeps the current up as the hint; the target now projects to the centre.
    c.lookAt(Vec3d(10, 5, 3));
    Vec2d centre = c.project(Vec3d(10, 5, 3));
    EXPECT_NEAR(centre[0], 400, 1e-9);
    EXPECT_NEAR(centre[1], 300, 1e-9);
    EXPECT_NEAR(c.up.dot(c.forward), 0, 1e-15);
}
