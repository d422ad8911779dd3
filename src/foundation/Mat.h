#pragma once
// Double-precision 3x3 and 4x4 matrices, rotation and view builders, the GPU's float 4x4, and the
// constants of the J2000 ecliptic frame.
//
// Conventions: element (r, c) is row r, column c; vectors are columns (v' = M v, so A*B applies B
// first); storage is column-major; list literals are read row by row.

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace orvella {

struct Mat3d {
    // Column-major: m[0..2] is the first column (m00, m10, m20).
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr Mat3d() = default;
    // Row by row: element (r, c) = a[3r + c]. Fewer than 9 elements stop the program.
    static Mat3d fromRows(std::initializer_list<double> rows);
    static constexpr Mat3d identity() { return Mat3d(); }
    static constexpr Mat3d zero() {
        Mat3d z;
        z.m.fill(0);
        return z;
    }
    // Rows given as vectors.
    static Mat3d withRows(const Vec3d& r0, const Vec3d& r1, const Vec3d& r2);

    constexpr double& operator()(int r, int c) { return m[c * 3 + r]; }
    constexpr double operator()(int r, int c) const { return m[c * 3 + r]; }
    Vec3d row(int r) const { return Vec3d((*this)(r, 0), (*this)(r, 1), (*this)(r, 2)); }
    Vec3d column(int c) const { return Vec3d((*this)(0, c), (*this)(1, c), (*this)(2, c)); }

    Mat3d operator*(const Mat3d& o) const;
    Vec3d operator*(const Vec3d& v) const {
        return Vec3d(m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
                     m[2] * v[0] + m[5] * v[1] + m[8] * v[2]);
    }
    Mat3d transposed() const;
    Mat3d cofactors() const;
    Mat3d dividedBy(double s) const;
    double determinant() const;
    // Cofactors, transposed, divided by the determinant. No test for a singular matrix.
    Mat3d inverse() const { return cofactors().transposed().dividedBy(determinant()); }

    // One line per row: "[ a, b, c ]".
    std::string description() const;

    friend bool operator==(const Mat3d&, const Mat3d&) = default;
};

struct Float4x4 {
    // Four columns of four floats; element (r, c) is column c, lane r.
    std::array<Vec4f, 4> columns{Vec4f(1, 0, 0, 0), Vec4f(0, 1, 0, 0), Vec4f(0, 0, 1, 0), Vec4f(0, 0, 0, 1)};

    static Float4x4 fromRows(std::initializer_list<float> rows);
    static Float4x4 translation(float x, float y, float z);
    float operator()(int r, int c) const { return columns[c][r]; }
    // Ignores indices outside 0..3.
    void setElement(int row, int column, float value);
    Float4x4 multiplied(const Float4x4& o) const;

    friend bool operator==(const Float4x4&, const Float4x4&) = default;
};

struct Mat4d {
    // Column-major: m[0..3] is the first column (m00, m10, m20, m30).
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Mat4d() = default;
    // Row by row: element (r, c) = a[4r + c]. Fewer than 16 elements stop the program.
    static Mat4d fromRows(std::initializer_list<double> rows);
    // x axis, y axis, z axis and translation in the first three rows of the four columns.
    static Mat4d fromColumns(const std::vector<Vec3d>& columns);
    static Mat4d translation(double x, double y, double z);
    static Mat4d translation(const Vec3d& v) { return translation(v[0], v[1], v[2]); }
    static Mat4d scale(double x, double y, double z);
    static Mat4d fromFloat4x4(const Float4x4& f);

    // Reading outside 0..3 stops the program with "Indices out of bounds".
    double get(int r, int c) const;
    // Writing outside 0..3 is ignored.
    void set(int r, int c, double value);
    double& at(int r, int c) { return m[c * 4 + r]; }
    double at(int r, int c) const { return m[c * 4 + r]; }

    Mat4d operator*(const Mat4d& o) const;
    Vec4d transform(const Vec4d& v) const;
    double determinant() const;
    Mat4d cofactors() const;
    Mat4d transposed() const;
    Mat4d dividedBy(double s) const;
    Mat4d inverse() const { return cofactors().transposed().dividedBy(determinant()); }
    // Each element narrowed to a float.
    Float4x4 toFloat4x4() const;

    // Like Mat3d, but rows after the first close with two blanks before "]".
    std::string description() const;

    friend bool operator==(const Mat4d&, const Mat4d&) = default;
};

// Rotation by angle radians about a unit axis (right-hand rule, acting on column vectors).
Mat3d rotationMatrix(const Vec3d& axis, double angle);
Mat4d rotationMatrix4x4(const Vec3d& axis, double angle);
// View rotation: rows right, up (made perpendicular to forward), -forward. Forward must be a unit vector.
Mat4d lookAtMatrix(const Vec3d& forward, const Vec3d& up);

// The mean obliquity of the ecliptic at J2000, radians.
inline constexpr double eclipticObliquity = 0.409092804222135;
// J2000 ecliptic to J2000 equatorial axes, and back.
const Mat3d& eclipticToEquatorial();
const Mat3d& equatorialToEcliptic();
// The north pole of the ecliptic in J2000 equatorial coordinates.
const Vec3d& eclipticPole();

} // namespace orvella
