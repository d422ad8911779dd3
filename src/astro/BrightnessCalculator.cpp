#include "astro/BrightnessCalculator.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "astro/AstroObject.h"
#include "astro/Rotator.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Units.h"

namespace orvella {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fixed-point text with '.' whatever the C locale says.
std::optional<std::string> fixedPoint(double x, int decimals) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return std::nullopt;
    return std::string(buffer, end);
}

// Fills the one fixed-point conversion of a printf-style format; nothing when the format holds anything
// else.
std::optional<std::string> fillPercentFormat(const std::string& format, double value) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (++i >= format.size()) return std::nullopt;
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        int decimals = 6;
        if (format[i] == '.') {
            decimals = 0;
            int digits = 0;
            while (++i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 2) {
                decimals = decimals * 10 + (format[i] - '0');
                ++digits;
            }
            if (digits == 0 || i >= format.size()) return std::nullopt;
        }
        if (format[i] != 'f' || filled) return std::nullopt;
        auto text = fixedPoint(value, decimals);
        if (!text) return std::nullopt;
        out += *text;
        filled = true;
    }
    return out;
}

} // namespace

std::string percentString(const std::string& format, double percent) {
    if (auto text = fillPercentFormat(format, percent)) return *text;
    return fillPercentFormat("%.2f%%", percent).value_or("?");
}

double BrightnessCalculator::brightness(const AstroObject& object, const Vec3d& observer, double t) {
    return std::pow(10.0, -magnitude(object, observer, t) / 2.5);
}

double BrightnessCalculator::magnitude(const AstroObject&, const Vec3d&, double) {
    return kNaN;
}

double BrightnessCalculator::absoluteMagnitude() const {
    return kNaN;
}

double BrightnessCalculator::slopeFactor() const {
    return kNaN;
}

ObjectDetailsDelegate::Entry BrightnessCalculator::entry(std::string title, std::string value) {
    ObjectDetailsDelegate::Entry e;
    e.title = std::move(title);
    e.subTitle = std::move(value);
    return e;
}

ObjectDetailsDelegate::Entry BrightnessCalculator::apparentMagnitudeEntry(const AstroObject& object,
                                                                          const Vec3d& observer, double t) {
    return entry(localizedString("Apparent Magnitude"),
                 fixedDecimalString(2, magnitude(object, observer, t)));
}

ObjectDetailsDelegate::Entry BrightnessCalculator::illuminatedFractionEntry(const AstroObject& object,
                                                                            const Vec3d& observer, double t) {
    return entry(localizedString("Illuminated Fraction"),
                 percentString(localizedString("%.2f%%"), object.illuminatedFractionFrom(observer, t) * 100));
}

std::vector<ObjectDetailsDelegate::Entry>
BrightnessCalculator::detailEntries(const AstroObject& object, const Vec3d& observer, double t) {
    std::vector<ObjectDetailsDelegate::Entry> rows;
    rows.push_back(apparentMagnitudeEntry(object, observer, t));
    rows.push_back(illuminatedFractionEntry(object, observer, t));
    rows.push_back(entry(localizedString("H"), fixedDecimalString(2, absoluteMagnitude())));
    return rows;
}

PhaseGeometry phaseGeometry(const Vec3d& bodyPosition, const Vec3d& observer, const Vec3d& lightSource) {
    PhaseGeometry g;
    g.o = (observer - bodyPosition) / units::auInLy;
    g.s = (lightSource - bodyPosition) / units::auInLy;
    g.delta = g.o.length();
    g.r = g.s.length();
    g.alpha = g.o.angle(g.s);
    return g;
}

std::optional<PhaseGeometry> phaseGeometry(const AstroObject& object, const Vec3d& observer, double t) {
    Vec3d position = object.positionAtTime(t);
    auto light = object.illuminator();
    if (!light) return std::nullopt;
    return phaseGeometry(position, observer, light->positionAtTime(t));
}

std::optional<Vec3d> bodyPoleAtJ2000(const AstroObject& object) {
    auto rotator = object.rotator();
    if (!rotator) return std::nullopt;
    return rotator->tiltMatrixAtTime(2451545.0).column(2);
}

} // namespace orvella
