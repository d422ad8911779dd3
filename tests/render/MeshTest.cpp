#include <gtest/gtest.h>

#include <cmath>

#include "RenderSupport.h"
#include "render/Mesh.h"

using namespace orvella;

namespace {

Vec3f xyz(const Vec4f& v) {
    return Vec3f(v[0], v[1], v[2]);
}

} // namespace

TEST(Mesh, SquareCoversTheUnitSquareWithMatchingUv) {
    auto mesh = Mesh::quad(test::renderDevice());
    ASSERT_EQ(mesh->vertexCount, 4);
    ASSERT_EQ(mesh->submeshes.size(), 1u);
    const auto& sub = mesh->submeshes.front();
    EXPECT_EQ(sub.indexCount, 6);
    EXPECT_EQ(sub.indexType, gpu::IndexType::uint32);
    EXPECT_EQ(sub.primitiveType, gpu::PrimitiveType::triangle);
    EXPECT_EQ(mesh->vertexBuffer->length(), 4u * 48u);
    for (int i = 0; i < 4; ++i) {
        const auto& v = mesh->vertices()[i];
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(xyz(v.normal), Vec3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(v.third[0], (v.position[0] + 1) / 2);
        EXPECT_EQ(v.third[1], (v.position[1] + 1) / 2);
    }
    const std::uint32_t expected[] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mesh->indices()[i], expected[i]);
    // The layout: position 0, normal 1, uv 3 at byte 32, nothing at 2; stride 48.
    const auto& d = *mesh->vertexDescriptor;
    EXPECT_EQ(d.attributes.at(3).offset, 32u);
    EXPECT_EQ(d.attributes.at(3).format, gpu::VertexFormat::float2);
    EXPECT_EQ(d.attributes.count(2), 0u);
    EXPECT_EQ(d.layouts.at(0).stride, 48u);
}

TEST(Mesh, DiscFanAroundTheCentre) {
    for (bool atmosphere : {false, true}) {
        auto mesh = Mesh::rings(test::renderDevice(), atmosphere);
        ASSERT_EQ(mesh->vertexCount, 65);
        ASSERT_EQ(mesh->submeshes.front().indexCount, 192);
        const auto* v = mesh->vertices();
        EXPECT_EQ(xyz(v[0].position), Vec3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(v[0].third[1], 0.0f);
        EXPECT_EQ(xyz(v[1].position), Vec3f(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(v[17].position[0], 0.0, 1e-7); // angle pi/2
        EXPECT_NEAR(v[17].position[1], 1.0, 1e-7);
        EXPECT_EQ(v[17].third[0], 0.0f);
        EXPECT_EQ(v[17].third[1], 1.0f);
        const Vec3f rimNormal = atmosphere ? Vec3f(v[17].position[0], 1.0f, -0.25f) : Vec3f(0.0f, 0.0f, 1.0f);
        EXPECT_EQ(xyz(v[17].normal), rimNormal);
        EXPECT_EQ(xyz(v[0].normal), Vec3f(0.0f, 0.0f, 1.0f));
        const auto* i = mesh->indices();
        EXPECT_EQ(i[0], 0u);
        EXPECT_EQ(i[1], 1u);
        EXPECT_EQ(i[2], 2u);
        EXPECT_EQ(i[189], 0u); // the last triangle closes the fan
        EXPECT_EQ(i[190], 64u);
        EXPECT_EQ(i[191], 1u);
    }
}

TEST(Mesh, SphereWithTangents) {
    auto mesh = Mesh::sphereWithTangents(test::renderDevice());
    ASSERT_EQ(mesh->vertexCount, 1024);
    ASSERT_EQ(mesh->submeshes.front().indexCount, 5952);
    const auto* v = mesh->vertices();
    for (int k = 0; k < 1024; ++k) {
        const Vec3f p = xyz(v[k].position);
        ASSERT_NEAR(p.length(), 1.0, 1e-6) << k;
        ASSERT_EQ(xyz(v[k].normal), p) << k; // outward normals
        ASSERT_NEAR(xyz(v[k].third).dot(p), 0.0, 1e-6) << k;
        ASSERT_NEAR(v[k].third[2], 0.0, 0.0) << k; // tangents run along the parallels
    }
    for (int column = 0; column < 32; ++column) {
        EXPECT_NEAR((xyz(v[32 * column].position) - Vec3f(0.0f, 0.0f, 1.0f)).length(), 0.0, 1e-6);
        EXPECT_NEAR((xyz(v[32 * column + 31].position) - Vec3f(0.0f, 0.0f, -1.0f)).length(), 0.0, 1e-6);
    }
    // Tangent of column j points east: (-sin lambda, cos lambda, 0).
    EXPECT_NEAR(v[8 * 32 + 5].third[0], -1.0, 1e-6); // lambda = pi/2
    const auto* i = mesh->indices();
    // The last column (31) joins back to column 0.
    const std::size_t last = std::size_t(31) * 31 * 6;
    EXPECT_EQ(i[last], 31u * 32u);
    EXPECT_EQ(i[last + 1], 0u);
    EXPECT_EQ(i[last + 2], 31u * 32u + 1u);
    EXPECT_EQ(i[last + 3], 0u);
    EXPECT_EQ(i[last + 4], 1u);
    EXPECT_EQ(i[last + 5], 31u * 32u + 1u);
    const auto& d = *mesh->vertexDescriptor;
    EXPECT_EQ(d.attributes.at(2).format, gpu::VertexFormat::float3);
    EXPECT_EQ(d.attributes.count(3), 0u);
}

TEST(Mesh, SharedSquareIsMadeOnce) {
    test::renderDevice();
    EXPECT_EQ(Mesh::sharedQuad(), Mesh::sharedQuad());
    EXPECT_EQ(Mesh::sharedQuad()->vertexCount, 4);
}
