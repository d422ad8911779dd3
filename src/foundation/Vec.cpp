#include "foundation/Vec.h"

#include "foundation/NumberFormat.h"
#include "foundation/Value.h"

namespace orvella {

template <typename T, int N> std::string Vec<T, N>::description() const {
    std::string s = "(";
    for (int i = 0; i < N; ++i) {
        if (i) s += ", ";
        s += formatSharedNumber(double(data[i]));
    }
    return s + ")";
}

// Only the out-of-line member: instantiating whole classes makes clang 14 instantiate the members
// constrained to other sizes (cross() of a 2-vector) as well.
template std::string Vec<float, 2>::description() const;
template std::string Vec<float, 3>::description() const;
template std::string Vec<float, 4>::description() const;
template std::string Vec<double, 2>::description() const;
template std::string Vec<double, 3>::description() const;
template std::string Vec<double, 4>::description() const;

namespace {

template <int N> std::optional<std::array<double, N>> componentsFromAny(const Value* value) {
    if (!value) return std::nullopt;
    const ValueList* list = value->list();
    if (!list || list->size() < std::size_t(N)) return std::nullopt;
    std::array<double, N> out{};
    bool allNumbers = true, allStrings = true;
    for (const Value& v : *list) {
        allNumbers = allNumbers && v.isNumber();
        allStrings = allStrings && v.isString();
    }
    if (allNumbers) {
        for (int i = 0; i < N; ++i)
            out[i] = *(*list)[i].asNumber();
        return out;
    }
    if (allStrings) {
        for (int i = 0; i < N; ++i)
            out[i] = parseDoubleC((*list)[i].asString().value()).value_or(0.0);
        return out;
    }
    return std::nullopt;
}

} // namespace

std::optional<Vec2d> vec2dFromAny(const Value* value) {
    auto c = componentsFromAny<2>(value);
    if (!c) return std::nullopt;
    return Vec2d((*c)[0], (*c)[1]);
}

std::optional<Vec3d> vec3dFromAny(const Value* value) {
    auto c = componentsFromAny<3>(value);
    if (!c) return std::nullopt;
    return Vec3d((*c)[0], (*c)[1], (*c)[2]);
}

std::optional<Vec3f> vec3fFromAny(const Value* value) {
    auto c = componentsFromAny<3>(value);
    if (!c) return std::nullopt;
    return Vec3f(float((*c)[0]), float((*c)[1]), float((*c)[2]));
}

} // namespace orvella
