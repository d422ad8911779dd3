#pragma once
// Small fixed-size vectors: positions, directions, colours and coordinate pairs.

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "foundation/Fatal.h"

namespace orvella {

struct Value;

template <typename T, int N> struct Vec {
    std::array<T, N> data{};

    constexpr Vec() = default;
    template <typename... A>
    requires(sizeof...(A) == N) constexpr Vec(A... a) : data{T(a)...} {}

    // From a list literal: the first N elements; a shorter list stops the program.
    static Vec fromList(std::initializer_list<T> list) {
        if (list.size() < std::size_t(N)) fatal("Vector literal has too few elements");
        Vec v;
        auto it = list.begin();
        for (int i = 0; i < N; ++i)
            v.data[i] = *it++;
        return v;
    }

    constexpr T& operator[](int i) { return data[i]; }
    constexpr const T& operator[](int i) const { return data[i]; }

    constexpr T& x() { return data[0]; }
    constexpr T& y() { return data[1]; }
    constexpr T& z() requires(N >= 3) { return data[2]; }
    constexpr T& w() requires(N >= 4) { return data[3]; }
    constexpr T x() const { return data[0]; }
    constexpr T y() const { return data[1]; }
    constexpr T z() const requires(N >= 3) { return data[2]; }
    constexpr T w() const requires(N >= 4) { return data[3]; }

    constexpr Vec operator+(const Vec& o) const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = data[i] + o.data[i];
        return r;
    }
    constexpr Vec operator-(const Vec& o) const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = data[i] - o.data[i];
        return r;
    }
    constexpr Vec operator-() const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = -data[i];
        return r;
    }
    constexpr Vec operator*(T s) const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = data[i] * s;
        return r;
    }
    constexpr Vec operator/(T s) const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = data[i] / s;
        return r;
    }
    // Componentwise product.
    constexpr Vec operator*(const Vec& o) const {
        Vec r;
        for (int i = 0; i < N; ++i)
            r.data[i] = data[i] * o.data[i];
        return r;
    }
    constexpr Vec& operator+=(const Vec& o) { return *this = *this + o; }
    constexpr Vec& operator-=(const Vec& o) { return *this = *this - o; }
    constexpr Vec& operator*=(T s) { return *this = *this * s; }
    constexpr Vec& operator/=(T s) { return *this = *this / s; }
    friend constexpr Vec operator*(T s, const Vec& v) { return v * s; }
    friend constexpr bool operator==(const Vec&, const Vec&) = default;

    constexpr T dot(const Vec& o) const {
        T s = 0;
        for (int i = 0; i < N; ++i)
            s += data[i] * o.data[i];
        return s;
    }
    // Right-handed: x cross y is z.
    constexpr Vec cross(const Vec& o) const requires(N == 3) {
        return Vec(data[1] * o.data[2] - data[2] * o.data[1], data[2] * o.data[0] - data[0] * o.data[2],
                   data[0] * o.data[1] - data[1] * o.data[0]);
    }
    T lengthSquared() const { return dot(*this); }
    T length() const { return std::sqrt(dot(*this)); }
    Vec normalized() const { return *this / length(); }

    // The part of the vector perpendicular to the plane with normal n (n need not be a unit vector).
    Vec projectedOntoPlane(const Vec& normal) const requires(N == 3) {
        Vec n = normal.normalized();
        return *this - n * dot(n);
    }
    // Angle between two vectors in radians; never not-a-number for non-zero vectors.
    T angle(const Vec& o) const {
        T c = dot(o) / (length() * o.length());
        if (c > 1) c = 1;
        if (c < -1) c = -1;
        return std::acos(c);
    }

    // "(1, 2.5, -3)": components through the shared number formatter.
    std::string description() const;
};

using Vec2f = Vec<float, 2>;
using Vec3f = Vec<float, 3>;
using Vec4f = Vec<float, 4>;
using Vec2d = Vec<double, 2>;
using Vec3d = Vec<double, 3>;
using Vec4d = Vec<double, 4>;

// From an untyped value (a property-list or JSON list): a list of at least N numbers, or of at least
// N strings parsed in the C locale (a string that does not parse completely gives 0). Nothing otherwise.
std::optional<Vec2d> vec2dFromAny(const Value* value);
std::optional<Vec3d> vec3dFromAny(const Value* value);
std::optional<Vec3f> vec3fFromAny(const Value* value);

} // namespace orvella
