#include "catalog/feeds/FeedRecordChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Logger.h"

namespace orvella {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::optional<std::string> textFault(const char* what, std::string_view text, std::size_t limit) {
    if (std::size_t n = characters(text); n > limit)
        return std::string(what) + " of " + std::to_string(n) + " characters is longer than " +
               std::to_string(limit);
    return std::nullopt;
}

std::optional<std::string> finiteFault(const char* what, const std::optional<double>& value) {
    if (value && !std::isfinite(*value)) return std::string(what) + " is not a finite number";
    return std::nullopt;
}

// Unknown (NaN) or finite.
std::optional<std::string> unknownOrFiniteFault(const char* what, double value) {
    if (std::isinf(value)) return std::string(what) + " is not a finite number";
    return std::nullopt;
}

} // namespace

std::optional<std::string> nameFault(std::string_view name) {
    return textFault("a name", name, kMaxFeedNameCharacters);
}

std::optional<std::string> keplerElementsFault(const KeplerElements& e) {
    const std::pair<const char*, const std::optional<double>*> all[] = {
        {"periapsisEpoch", &e.periapsisEpoch},
        {"periapsisDistance", &e.periapsisDistance},
        {"k", &e.k},
        {"eccentricity", &e.eccentricity},
        {"inclination", &e.inclination},
        {"argumentOfPerihelion", &e.argumentOfPerihelion},
        {"longitudeOfAscendingNode", &e.longitudeOfAscendingNode},
        {"orbitalPeriod", &e.orbitalPeriod},
    };
    for (const auto& [what, value] : all)
        if (auto fault = finiteFault(what, *value)) return fault;
    if (e.eccentricity && *e.eccentricity < 0)
        return "eccentricity " + number(*e.eccentricity) + " is below 0";
    if (e.periapsisDistance && !(*e.periapsisDistance > 0))
        return "periapsisDistance " + number(*e.periapsisDistance) + " is not above 0";
    if (e.inclination && !(*e.inclination >= 0 && *e.inclination <= 180))
        return "inclination " + number(*e.inclination) + " is outside 0...180 degrees";
    return std::nullopt;
}

std::optional<std::string> exoplanetFault(const ExoplanetRecord& p) {
    if (!std::isfinite(p.position.x()) || !std::isfinite(p.position.y()) || !std::isfinite(p.position.z()))
        return "the position is not a finite number";
    const std::pair<const char*, double> numbers[] = {
        {"mass_m_J", p.mass_m_J},
        {"radius_r_J", p.radius_r_J},
        {"orbitalPeriod_d", p.orbitalPeriod_d},
        {"semiMajorAxis_au", p.semiMajorAxis_au},
        {"eccentricity", p.eccentricity},
        {"inclination_deg", p.inclination_deg},
        {"perihelionTime_JD", p.periastronTime_JD},
        {"msini_m_J", p.msini_m_J},
        {"temperature", p.temperature},
    };
    for (const auto& [what, value] : numbers)
        if (auto fault = unknownOrFiniteFault(what, value)) return fault;
    if (p.eccentricity < 0) return "eccentricity " + number(p.eccentricity) + " is below 0";
    if (p.semiMajorAxis_au <= 0) return "semiMajorAxis_au " + number(p.semiMajorAxis_au) + " is not above 0";
    if (p.orbitalPeriod_d <= 0) return "orbitalPeriod_d " + number(p.orbitalPeriod_d) + " is not above 0";
    if (p.inclination_deg < 0 || p.inclination_deg > 180)
        return "inclination_deg " + number(p.inclination_deg) + " is outside 0...180 degrees";
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &p.commonName},
        {"detectionType", &p.detectionMethod},
        {"discoveryDate", &p.discoveryDate},
    };
    for (const auto& [what, text] : texts)
        if (auto fault = textFault(what, *text, kMaxFeedNameCharacters)) return fault;
    if (p.properName)
        if (auto fault = textFault("properName", *p.properName, kMaxFeedNameCharacters)) return fault;
    for (const auto& [what, text] : {std::pair<const char*, const std::string*>{"exoplanetEncyclopediaLink",
                                                                                &p.exoplanetEncyclopediaLink},
                                     {"exoplanetDataExplorerLink", &p.exoplanetDataExplorerLink}})
        if (auto fault = textFault(what, *text, kMaxFeedLinkCharacters)) return fault;
    return std::nullopt;
}

bool answerKeepsEnough(std::size_t valid, std::size_t inUse) {
    return double(valid) >= kMinShareOfListInUse * double(inUse);
}

void LeftOutRecords::add(const std::string& record, const std::string& fault) {
    if (count_++ == 0) {
        // A name may be the fault itself: only its start is quoted.
        std::size_t cut = std::min<std::size_t>(record.size(), 64);
        while (cut < record.size() && (static_cast<unsigned char>(record[cut]) & 0xC0) == 0x80)
            --cut;
        std::string shown = cut < record.size() ? record.substr(0, cut) + "..." : record;
        first_ = "\"" + shown + "\": " + fault;
    }
}

void LeftOutRecords::log(std::size_t total) const {
    if (count_ == 0) return;
    ORV_LOG_WARNING("Left out " + std::to_string(count_) + " of " + std::to_string(total) + " " + kind_ +
                    " records with impossible values; the first, " + first_);
}

} // namespace orvella
