#include "platform/ZoneTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvella {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "+DDMM", "+DDMMSS" (latitude, two degree digits) or "+DDDMM", "+DDDMMSS" (longitude, three).
std::optional<double> parseAngle(const std::string& text, std::size_t degreeDigits) {
    if (text.size() < 1 + degreeDigits + 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const std::string digits = text.substr(1);
    if (!allDigits(digits) || (digits.size() != degreeDigits + 2 && digits.size() != degreeDigits + 4))
        return std::nullopt;
    double value =
        std::stoi(digits.substr(0, degreeDigits)) + std::stoi(digits.substr(degreeDigits, 2)) / 60.0;
    if (digits.size() == degreeDigits + 4) value += std::stoi(digits.substr(degreeDigits + 2, 2)) / 3600.0;
    return text[0] == '-' ? -value : value;
}

} // namespace

std::string ZonePlace::cityName() const {
    std::string name = zone.substr(zone.rfind('/') == std::string::npos ? 0 : zone.rfind('/') + 1);
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

std::filesystem::path ZoneTable::systemFolder() {
    if (const char* folder = std::getenv("TZDIR"); folder && *folder) return folder;
    return "/usr/share/zoneinfo";
}

std::optional<std::pair<double, double>> ZoneTable::parseCoordinates(const std::string& text) {
    // The longitude starts at the second sign.
    const auto second = text.find_first_of("+-", 1);
    if (second == std::string::npos) return std::nullopt;
    auto latitude = parseAngle(text.substr(0, second), 2);
    auto longitude = parseAngle(text.substr(second), 3);
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
        return std::nullopt;
    return std::make_pair(*latitude, *longitude);
}

ZoneTable::ZoneTable(const std::filesystem::path& folder) {
    std::ifstream table(folder / "zone1970.tab");
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto columns = split(line, '\t');
        if (columns.size() < 3) continue;
        auto coordinates = parseCoordinates(columns[1]);
        if (!coordinates || columns[2].empty()) continue;
        places_.push_back({columns[2], split(columns[0], ','), coordinates->first, coordinates->second});
    }
    // Links: "L <zone> <old name>".
    std::ifstream data(folder / "tzdata.zi");
    while (std::getline(data, line)) {
        if (line.rfind("L ", 0) != 0) continue;
        const auto words = split(line, ' ');
        if (words.size() >= 3) links_[words[2]] = words[1];
    }
}

std::optional<ZonePlace> ZoneTable::place(const std::string& zone) const {
    std::string name = zone;
    // A link may lead to another link; a few steps are plenty.
    for (int step = 0; step < 4; ++step) {
        for (const ZonePlace& p : places_)
            if (p.zone == name) return p;
        auto link = links_.find(name);
        if (link == links_.end()) break;
        name = link->second;
    }
    return std::nullopt;
}

std::optional<ZonePlace> ZoneTable::nearest(double latitude, double longitude) const {
    const ZonePlace* best = nullptr;
    double bestAngle = 10;
    const double lat = latitude * kRadiansPerDegree, lon = longitude * kRadiansPerDegree;
    for (const ZonePlace& p : places_) {
        const double plat = p.latitude * kRadiansPerDegree, plon = p.longitude * kRadiansPerDegree;
        // The central angle (haversine form: exact for near places too).
        const double h = std::pow(std::sin((plat - lat) / 2), 2) +
                         std::cos(lat) * std::cos(plat) * std::pow(std::sin((plon - lon) / 2), 2);
        const double angle = 2 * std::asin(std::sqrt(std::min(1.0, h)));
        if (angle < bestAngle) {
            bestAngle = angle;
            best = &p;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

} // namespace orvella
