#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "foundation/Mat.h"
#include "foundation/Value.h"
#include "foundation/Vec.h"

using namespace orvella;

TEST(Vec, FromAnyParsesNumbersAndStrings) {
    Value strings(ValueList{"1.5", "abc", " 2"});
    EXPECT_EQ(vec3dFromAny(&strings), Vec3d(1.5, 0, 0));

    Value two(ValueList{1.0, 2.0});
    EXPECT_FALSE(vec3dFromAny(&two));
    Value four(ValueList{1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(vec3dFromAny(&four), Vec3d(1, 2, 3));
    Value ints(ValueList{1, 2});
    EXPECT_EQ(vec2dFromAny(&ints), Vec2d(1, 2));

    Value dict(ValueDict{{"x", 1.0}});
    EXPECT_FALSE(vec2dFromAny(&dict));
    EXPECT_FALSE(vec2dFromAny(nullptr));
    Value mixed(ValueList{1.0, "2", 3.0});
    EXPECT_FALSE(vec3dFromAny(&mixed));

    Value f(ValueList{"0.1", "2", "-3"});
    EXPECT_EQ(vec3fFromAny(&f), Vec3f(0.1f, 2.0f, -3.0f));
}

TEST(Vec, ListLiteralTakesFirstElementsAndStopsWhenShort) {
    EXPECT_EQ(Vec3d::fromList({1, 2, 3, 4}), Vec3d(1, 2, 3));
    EXPECT_DEATH(Vec3d::fromList({1, 2}), "too few");
}

TEST(Vec, AngleAndProjection) {
    Vec3d v(0.3, -0.4, 0.5);
    EXPECT_NEAR(v.angle(v), 0.0, 1e-7); // acos near 1 keeps about half the digits
    EXPECT_NEAR(v.angle(-v), std::numbers::pi, 1e-7);
    EXPECT_FALSE(std::isnan(v.angle(v * 3.0)));
    EXPECT_DOUBLE_EQ(Vec3d(1, 0, 0).angle(Vec3d(0, 2, 0)), std::numbers::pi / 2);
    EXPECT_EQ(Vec3d(1, 2, 3).projectedOntoPlane(Vec3d(0, 0, 5)), Vec3d(1, 2, 0));
    EXPECT_EQ(Vec3d(1, 0, 0).cross(Vec3d(0, 1, 0)), Vec3d(0, 0, 1));
}

TEST(Vec, DescriptionUsesSixFractionDigits) {
    EXPECT_EQ(Vec3d(1, 2.5, -3).description(), "(1, 2.5, -3)");
    EXPECT_EQ(Vec2d(0.1234567, 2).description(), "(0.123457, 2)");
}

TEST(Mat3d, LiteralIsRowMajorStorageColumnMajor) {
    Mat3d m = Mat3d::fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(m(0, 1), 2);
    EXPECT_EQ(m(1, 0), 4);
    EXPECT_EQ(m.m, (std::array<double, 9>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    EXPECT_EQ(m.description(), "[ 1, 2, 3 ]\n[ 4, 5, 6 ]\n[ 7, 8, 9 ]");
    EXPECT_DEATH(Mat3d::fromRows({1, 2, 3}), "too few");
}

TEST(Mat3d, RotationAndInverse) {
    Vec3d r = rotationMatrix(Vec3d(0, 0, 1), std::numbers::pi / 2) * Vec3d(1, 0, 0);
    EXPECT_NEAR(r[0], 0, 1e-15);
    EXPECT_NEAR(r[1], 1, 1e-15);
    EXPECT_NEAR(r[2], 0, 1e-15);

    Mat3d a = rotationMatrix(Vec3d(1, 2, 2) / 3.0, 0.7) * Mat3d::fromRows({2, 0, 0, 0, 3, 0, 0, 0, 4});
    Mat3d i = a * a.inverse();
    for (int r2 = 0; r2 < 3; ++r2)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(i(r2, c), r2 == c ? 1 : 0, 1e-14);

    Mat3d singular = Mat3d::fromRows({1, 2, 3, 2, 4, 6, 0, 0, 1});
    bool anyNonFinite = false;
    for (double x : singular.inverse().m)
        anyNonFinite = anyNonFinite || !std::isfinite(x);
    EXPECT_TRUE(anyNonFinite);
}

TEST(Mat3d, EclipticFrame) {
    Mat3d p = eclipticToEquatorial() * equatorialToEcliptic();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p(r, c), r == c ? 1 : 0, 1e-15);
    EXPECT_NEAR(eclipticPole()[0], 0, 1e-15);
    EXPECT_NEAR(eclipticPole()[1], -0.3977771559, 1e-10);
    EXPECT_NEAR(eclipticPole()[2], 0.9174820620, 1e-10);
}

TEST(Mat4d, TranslationAndElementAccess) {
    Mat4d t = Mat4d::translation(1, 2, 3);
    EXPECT_EQ(t.transform(Vec4d(0, 0, 0, 1)), Vec4d(1, 2, 3, 1));
    EXPECT_EQ(t.transform(Vec4d(0, 0, 0, 0)), Vec4d(0, 0, 0, 0));

    Mat4d m;
    m.set(4, 0, 9);
    EXPECT_EQ(m, Mat4d());
    EXPECT_DEATH(m.get(4, 0), "Indices out of bounds");

    Mat4d lit = Mat4d::fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(lit.get(0, 3), 4);
    EXPECT_EQ(lit.m[1], 5);
    EXPECT_EQ(lit.description(), "[ 1, 2, 3, 4 ]\n[ 5, 6, 7, 8  ]\n[ 9, 10, 11, 12  ]\n[ 13, 14, 15, 16  ]");
    Float4x4 f = lit.toFloat4x4();
    EXPECT_EQ(f.columns[1], Vec4f(2, 6, 10, 14));
    EXPECT_EQ(Mat4d::fromFloat4x4(f), lit);
}

TEST(Mat4d, ProductInverseAndDeterminant) {
    Mat4d a =
        rotationMatrix4x4(Vec3d(0, 0.6, 0.8), 1.1) * Mat4d::translation(3, -2, 5) * Mat4d::scale(2, 3, 4);
    EXPECT_NEAR(a.determinant(), 24, 1e-12);
    Mat4d i = a * a.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(i.at(r, c), r == c ? 1 : 0, 1e-13);
    // A*B applies B first.
    Vec4d p = (Mat4d::translation(1, 0, 0) * Mat4d::scale(2, 2, 2)).transform(Vec4d(1, 1, 1, 1));
    EXPECT_EQ(p, Vec4d(3, 2, 2, 1));
}

TEST(Mat4d, LookAt) {
    EXPECT_EQ(lookAtMatrix(Vec3d(0, 0, -1), Vec3d(0, 1, 0)), Mat4d());
    Vec3d f = Vec3d(1, 1, 0).normalized();
    Mat4d a = lookAtMatrix(f, Vec3d(0, 0, 1));
    Mat4d b = lookAtMatrix(f, Vec3d(0, 0, 1) + f * 0.7);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a.m[k], b.m[k], 1e-15);
    // The eye looks along -z: the forward direction maps to (0, 0, -1).
    Vec4d v = a.transform(Vec4d(f[0], f[1], f[2], 0));
    EXPECT_NEAR(v[2], -1, 1e-15);
}

TEST(Float4x4, Helpers) {
    Float4x4 t = Float4x4::translation(1, 2, 3);
    Float4x4 s = Float4x4::fromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    Float4x4 p = t.multiplied(s);
    EXPECT_EQ(p(0, 0), 2);
    EXPECT_EQ(p(2, 3), 3);
    t.setElement(5, 0, 7);
    EXPECT_EQ(t, Float4x4::translation(1, 2, 3));
}
