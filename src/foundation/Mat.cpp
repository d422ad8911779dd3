#include "foundation/Mat.h"

#include <cmath>

#include "foundation/NumberFormat.h"

namespace orvella {

// ---- Mat3d ----

Mat3d Mat3d::fromRows(std::initializer_list<double> rows) {
    if (rows.size() < 9) fatal("Matrix literal has too few elements");
    Mat3d r;
    auto it = rows.begin();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = *it++;
    return r;
}

Mat3d Mat3d::withRows(const Vec3d& r0, const Vec3d& r1, const Vec3d& r2) {
    Mat3d r;
    for (int c = 0; c < 3; ++c) {
        r(0, c) = r0[c];
        r(1, c) = r1[c];
        r(2, c) = r2[c];
    }
    return r;
}

Mat3d Mat3d::operator*(const Mat3d& o) const {
    Mat3d r = zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += (*this)(i, k) * o(k, j);
            r(i, j) = s;
        }
    return r;
}

Mat3d Mat3d::transposed() const {
    Mat3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = (*this)(j, i);
    return r;
}

Mat3d Mat3d::cofactors() const {
    Mat3d r;
    const Mat3d& a = *this;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int r0 = i == 0 ? 1 : 0, r1 = i == 2 ? 1 : 2;
            int c0 = j == 0 ? 1 : 0, c1 = j == 2 ? 1 : 2;
            double minor = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
            r(i, j) = ((i + j) % 2 ? -1.0 : 1.0) * minor;
        }
    return r;
}

Mat3d Mat3d::dividedBy(double s) const {
    Mat3d r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = m[i] / s;
    return r;
}

double Mat3d::determinant() const {
    const Mat3d& a = *this;
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
           a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
           a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
}

std::string Mat3d::description() const {
    std::string s;
    for (int r = 0; r < 3; ++r) {
        if (r) s += "\n";
        s += "[ ";
        for (int c = 0; c < 3; ++c) {
            if (c) s += ", ";
            s += formatSharedNumber((*this)(r, c));
        }
        s += " ]";
    }
    return s;
}

// ---- Float4x4 ----

Float4x4 Float4x4::fromRows(std::initializer_list<float> rows) {
    if (rows.size() < 16) fatal("Matrix literal has too few elements");
    Float4x4 f;
    auto it = rows.begin();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f.columns[c][r] = *it++;
    return f;
}

Float4x4 Float4x4::translation(float x, float y, float z) {
    Float4x4 f;
    f.columns[3] = Vec4f(x, y, z, 1.0f);
    return f;
}

void Float4x4::setElement(int row, int column, float value) {
    if (row < 0 || row > 3 || column < 0 || column > 3) return;
    columns[column][row] = value;
}

Float4x4 Float4x4::multiplied(const Float4x4& o) const {
    Float4x4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += (*this)(i, k) * o(k, j);
            r.columns[j][i] = s;
        }
    return r;
}

// ---- Mat4d ----

Mat4d Mat4d::fromRows(std::initializer_list<double> rows) {
    if (rows.size() < 16) fatal("Matrix literal has too few elements");
    Mat4d r;
    auto it = rows.begin();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i, j) = *it++;
    return r;
}

Mat4d Mat4d::fromColumns(const std::vector<Vec3d>& columns) {
    if (columns.size() < 4) fatal("Matrix needs four column vectors");
    Mat4d r;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i)
            r.at(i, c) = columns[c][i];
        r.at(3, c) = c == 3 ? 1.0 : 0.0;
    }
    return r;
}

Mat4d Mat4d::translation(double x, double y, double z) {
    Mat4d r;
    r.at(0, 3) = x;
    r.at(1, 3) = y;
    r.at(2, 3) = z;
    return r;
}

Mat4d Mat4d::scale(double x, double y, double z) {
    Mat4d r;
    r.at(0, 0) = x;
    r.at(1, 1) = y;
    r.at(2, 2) = z;
    return r;
}

Mat4d Mat4d::fromFloat4x4(const Float4x4& f) {
    Mat4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i, j) = double(f(i, j));
    return r;
}

double Mat4d::get(int r, int c) const {
    if (r < 0 || r > 3 || c < 0 || c > 3) fatal("Indices out of bounds");
    return at(r, c);
}

void Mat4d::set(int r, int c, double value) {
    if (r < 0 || r > 3 || c < 0 || c > 3) return;
    at(r, c) = value;
}

Mat4d Mat4d::operator*(const Mat4d& o) const {
    Mat4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(i, k) * o.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

Vec4d Mat4d::transform(const Vec4d& v) const {
    Vec4d r;
    for (int i = 0; i < 4; ++i)
        r[i] = at(i, 0) * v[0] + at(i, 1) * v[1] + at(i, 2) * v[2] + at(i, 3) * v[3];
    return r;
}

namespace {
// The 3x3 minor of a 4x4 matrix without row r and column c.
double minor3(const Mat4d& a, int r, int c) {
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != c) cols[k++] = j;
    Mat3d s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s(i, j) = a.at(rows[i], cols[j]);
    return s.determinant();
}
} // namespace

double Mat4d::determinant() const {
    double d = 0;
    for (int i = 0; i < 4; ++i)
        d += (i % 2 ? -1.0 : 1.0) * at(i, 0) * minor3(*this, i, 0);
    return d;
}

Mat4d Mat4d::cofactors() const {
    Mat4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i, j) = ((i + j) % 2 ? -1.0 : 1.0) * minor3(*this, i, j);
    return r;
}

Mat4d Mat4d::transposed() const {
    Mat4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.at(i, j) = at(j, i);
    return r;
}

Mat4d Mat4d::dividedBy(double s) const {
    Mat4d r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = m[i] / s;
    return r;
}

Float4x4 Mat4d::toFloat4x4() const {
    Float4x4 f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            f.columns[c][r] = float(at(r, c));
    return f;
}

std::string Mat4d::description() const {
    std::string s;
    for (int r = 0; r < 4; ++r) {
        if (r) s += "\n";
        s += "[ ";
        for (int c = 0; c < 4; ++c) {
            if (c) s += ", ";
            s += formatSharedNumber(at(r, c));
        }
        s += r == 0 ? " ]" : "  ]";
    }
    return s;
}

// ---- builders ----

Mat3d rotationMatrix(const Vec3d& k, double angle) {
    double C = std::cos(angle), S = std::sin(angle), t = 1 - C;
    double kx = k[0], ky = k[1], kz = k[2];
    return Mat3d::fromRows({C + kx * kx * t, kx * ky * t - kz * S, kx * kz * t + ky * S, //
                            kx * ky * t + kz * S, C + ky * ky * t, ky * kz * t - kx * S, //
                            kx * kz * t - ky * S, ky * kz * t + kx * S, C + kz * kz * t});
}

Mat4d rotationMatrix4x4(const Vec3d& axis, double angle) {
    Mat3d r = rotationMatrix(axis, angle);
    Mat4d out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.at(i, j) = r(i, j);
    return out;
}

Mat4d lookAtMatrix(const Vec3d& forward, const Vec3d& up) {
    Vec3d u = up.projectedOntoPlane(forward).normalized();
    Vec3d right = forward.cross(u);
    return Mat4d::fromRows({right[0], right[1], right[2], 0, //
                            u[0], u[1], u[2], 0,             //
                            -forward[0], -forward[1], -forward[2], 0, 0, 0, 0, 1});
}

const Mat3d& eclipticToEquatorial() {
    static const Mat3d m = [] {
        double c = std::cos(eclipticObliquity), s = std::sin(eclipticObliquity);
        return Mat3d::fromRows({1, 0, 0, 0, c, -s, 0, s, c});
    }();
    return m;
}

const Mat3d& equatorialToEcliptic() {
    static const Mat3d m = eclipticToEquatorial().inverse();
    return m;
}

const Vec3d& eclipticPole() {
    static const Vec3d v = eclipticToEquatorial() * Vec3d(0, 0, 1);
    return v;
}

} // namespace orvella
