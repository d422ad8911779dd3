#include "events/IridiumFlare.h"

#include <cstdio>
#include <numbers>

#include "sky/AppImage.h"

namespace orvella {

namespace {
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
const char* const kStar = "\u2737";

double numberAt(const ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return 0;
    auto n = it->second.asNumber();
    return n ? *n : 0;
}
} // namespace

IridiumFlare::IridiumFlare(const ValueDict& d)
    : jD(numberAt(d, "jD")), angle(numberAt(d, "angle")), distance(numberAt(d, "distance")),
      mag(numberAt(d, "mag")), visibility(numberAt(d, "visibility")) {
    if (auto it = d.find("horizontal");
        it != d.end() && it->second.list() && it->second.list()->size() >= 2) {
        auto az = (*it->second.list())[0].asNumber();
        auto alt = (*it->second.list())[1].asNumber();
        if (az && alt) horizontal = Vec2d(*az, *alt);
    }
    if (auto it = d.find("commonName"); it != d.end()) commonName = it->second.asString().value_or("");
}

std::string IridiumFlare::name() const {
    char text[32];
    std::snprintf(text, sizeof text, " (%+.1lfm)", mag);
    return commonName + " " + kStar + text;
}

std::string IridiumFlare::title() const {
    return commonName + " " + kStar;
}

std::string IridiumFlare::body() const {
    auto formatter =
        DateFormatter::withStyles(DateFormatter::Style::shortStyle, DateFormatter::Style::medium);
    char text[64];
    std::snprintf(text, sizeof text, "\nvisibility = %.1lf m\n", visibility);
    return title() + text + formatter->stringFromJulianDate(jD);
}

PicturePtr IridiumFlare::icon() const {
    return applicationImage("iridium");
}

std::string IridiumFlare::description() const {
    char head[64], tail[64];
    std::snprintf(head, sizeof head, "  %4.1lf  %4.0lf  %4.0lf  ", mag, horizontal[1] * kDegreesPerRadian,
                  horizontal[0] * kDegreesPerRadian);
    std::snprintf(tail, sizeof tail, "  %4.1lfdeg  %4.1lf visibility", angle * kDegreesPerRadian, visibility);
    return dateDescription(startDate()) + head + commonName + tail;
}

ValueDict IridiumFlare::archive() const {
    return ValueDict{{"class", Value("IridiumFlare")},
                     {"jD", Value(jD)},
                     {"angle", Value(angle)},
                     {"distance", Value(distance)},
                     {"mag", Value(mag)},
                     {"visibility", Value(visibility)},
                     {"horizontal", Value(ValueList{Value(horizontal[0]), Value(horizontal[1])})},
                     {"commonName", Value(commonName)}};
}

} // namespace orvella
