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

void ZoneTable::readPlaces(const std::filesystem::path& file) {
    std::ifstream table(file);
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto columns = split(line, '\t');
        if (columns.size() < 3) continue;
        auto coordinates = parseCoordinates(columns[1]);
        if (!coordinates || columns[2].empty() || findPlace(columns[2])) continue;
        places_.push_back({columns[2], split(columns[0], ','), coordinates->first, coordinates->second});
    }
}

ZoneTable::ZoneTable(const std::filesystem::path& folder) : folder_(folder) {
    // zone1970.tab gives one place to each zone that has differed since 1970 and lists the countries
    // that share it; zones it merges away (Asia/Kuwait, Europe/Isle_of_Man) still have their own row,
    // with their own place, in the per-country zone.tab.
    readPlaces(folder / "zone1970.tab");
    readPlaces(folder / "zone.tab");
    std::string line;
    // Links: "L <zone> <old name>" in tzdata.zi, "Link <zone> <old name>" in the source file "backward".
    std::ifstream data(folder / "tzdata.zi");
    while (std::getline(data, line)) {
        if (line.rfind("L ", 0) != 0) continue;
        const auto words = split(line, ' ');
        if (words.size() >= 3) links_.emplace(words[2], words[1]);
    }
    std::ifstream backward(folder / "backward");
    while (std::getline(backward, line)) {
        std::istringstream words(line);
        std::string kind, zone, name;
        if (words >> kind >> zone >> name && kind == "Link") links_.emplace(name, zone);
    }
}

const ZonePlace* ZoneTable::findPlace(const std::string& zone) const {
    for (const ZonePlace& p : places_)
        if (p.zone == zone) return &p;
    return nullptr;
}

std::optional<std::string> ZoneTable::linkTarget(const std::string& name) const {
    if (auto link = links_.find(name); link != links_.end()) return link->second;
    // Installations that keep links as symbolic links in the zone folder ("Asia/Kuwait" ->
    // "Riyadh" or "../Asia/Riyadh"): the target's path inside the folder is the zone.
    if (folder_.empty() || name.empty() || name.find("..") != std::string::npos || name[0] == '/')
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path file = folder_ / name;
    if (!std::filesystem::is_symlink(file, error)) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(file, error);
    if (error) return std::nullopt;
    const auto full = (target.is_absolute() ? target : file.parent_path() / target).lexically_normal();
    auto relative = full.lexically_relative(folder_.lexically_normal());
    // An absolute link into the same folder reached through another path (a symbolic link above it).
    if (relative.empty() || *relative.begin() == "..")
        relative = std::filesystem::weakly_canonical(full, error)
                       .lexically_relative(std::filesystem::weakly_canonical(folder_, error));
    if (error || relative.empty() || *relative.begin() == "..") return std::nullopt;
    return relative.generic_string();
}

std::optional<ZonePlace> ZoneTable::place(const std::string& zone) const {
    std::string name = zone;
    // A link may lead to another link; a few steps are plenty.
    for (int step = 0; step < 4; ++step) {
        if (const ZonePlace* p = findPlace(name)) return *p;
        auto target = linkTarget(name);
        if (!target) break;
        name = *target;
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
