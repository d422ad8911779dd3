/*
 * Checks decoded feed records before they join a list, and gathers the ones left out for the log.
 * Moving-object records go through movingObjectRecordFault(): first any number that is not finite,
 * then names that are too long, then Kepler orbits, whose elements keplerElementsFault() compares
 * with kFeedNumberBounds through numberFault(). Exoplanet rows go through exoplanetFault() in the
 * same way. Each check returns the first fault it finds as text, or nothing. Satellite identities
 * turn NORAD numbers and COSPAR designators into comparable keys, and LeftOutRecordsByKind keeps
 * one LeftOutRecords line per fault kind.
 */
#include "catalog/feeds/FeedRecordChecks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <tuple>

#include "foundation/Logger.h"

namespace orvella {

namespace {

// The shortest text that reads back as the same number (at most the 17 digits of "%.17g"): a value one step
// under a bound never reads as the bound.
std::string number(double value) {
    // std::to_chars with no format gives the shortest round-trip text, which fits well inside 32
    // bytes for any double.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t characters(std::string_view text) {
    // A UTF-8 continuation byte has the form 10xxxxxx, so "é" (0xC3 0xA9) counts as one character.
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// For example, a 300-character name checked against 256 gives "a name of 300 characters is longer
// than 256".
std::optional<std::string> textFault(const char* what, std::string_view text, std::size_t limit) {
    if (std::size_t n = characters(text); n > limit)
        return std::string(what) + " of " + std::to_string(n) + " characters is longer than " +
               std::to_string(limit);
    return std::nullopt;
}

// Unknown (NaN) or finite.
std::optional<std::string> unknownOrFiniteFault(const char* what, double value) {
    // Only infinities fail here: NaN marks an unknown value and passes, which isfinite() alone
    // would not allow.
    if (std::isinf(value)) return std::string(what) + " is not a finite number";
    return std::nullopt;
}

// The fault of a number a record may leave unknown (NaN), else as numberFault().
std::optional<std::string> knownNumberFault(std::string_view field, FeedQuantity quantity, double value) {
    // NaN is skipped so that an unknown exoplanet element is never reported as out of bounds.
    if (std::isnan(value)) return std::nullopt;
    return numberFault(field, quantity, value);
}

// A JSON null counts as absent, so a null "names", "orbit" or "data" block is skipped rather than
// inspected.
const Value* presentIn(const Value& dict, const char* key) {
    const Value* v = dict.find(key);
    return v && !v->isNull() ? v : nullptr;
}

std::optional<double> numberIn(const Value& dict, const char* key) {
    const Value* v = dict.find(key);
    // A key that is missing, or whose value asNumber() cannot read, becomes an absent element, and
    // keplerElementsFault() then checks the orbit's default for it.
    return v ? v->asNumber() : std::nullopt;
}

// The first number anywhere in the value that is not finite.
std::optional<std::string> nonFiniteFault(const Value& value, const std::string& key) {
    // Only doubles are tested, because integers are always finite. Items of a list report under
    // their parent's key, and members of a dict report under their own key, so the fault names the
    // nearest field.
    if (value.isDouble() && !std::isfinite(*value.asNumber())) return key + " is not a finite number";
    if (const ValueList* list = value.list())
        for (const Value& v : *list)
            if (auto fault = nonFiniteFault(v, key)) return fault;
    if (const ValueDict* dict = value.dict())
        for (const auto& [k, v] : *dict)
            if (auto fault = nonFiniteFault(v, k)) return fault;
    return std::nullopt;
}

std::optional<std::string> keplerOrbitFault(const Value* orbit) {
    // Orbits of any other class, or a value that is not a dict, pass here unchecked.
    if (!orbit || !orbit->isDict()) return std::nullopt;
    const Value* className = orbit->find("className");
    if (!className || className->asString() != "OrbitKepler") return std::nullopt;
    KeplerElements e;
    e.periapsisEpoch = numberIn(*orbit, "periapsisEpoch");
    e.periapsisDistance = numberIn(*orbit, "periapsisDistance");
    e.k = numberIn(*orbit, "k");
    e.eccentricity = numberIn(*orbit, "eccentricity");
    e.inclination = numberIn(*orbit, "inclination");
    e.argumentOfPerihelion = numberIn(*orbit, "argumentOfPerihelion");
    e.longitudeOfAscendingNode = numberIn(*orbit, "longitudeOfAscendingNode");
    e.orbitalPeriod = numberIn(*orbit, "orbitalPeriod");
    return keplerElementsFault(e);
}

} // namespace

const FeedNumberBound& feedNumberBound(FeedQuantity quantity) {
    // This is a linear search over the table's eight rows.
    for (const FeedNumberBound& bound : kFeedNumberBounds)
        if (bound.quantity == quantity) return bound;
    // This fallback is reached only if a quantity has no row, and it then yields the
    // gravitational-parameter bound.
    return kFeedNumberBounds[0]; // every quantity has its row
}

std::optional<std::string> numberFault(std::string_view field, FeedQuantity quantity, double value) {
    const std::string what(field);
    if (!std::isfinite(value)) return what + " is not a finite number";
    const FeedNumberBound& b = feedNumberBound(quantity);
    // Each end can be inclusive or exclusive, and the message follows it. With the table's
    // inclusive ends, eccentricity -1 gives "eccentricity -1 is below 0".
    if (b.lowIncluded ? value < b.low : value <= b.low)
        return what + " " + number(value) + (b.lowIncluded ? " is below " : " is not above ") + number(b.low);
    if (b.highIncluded ? value > b.high : value >= b.high)
        return what + " " + number(value) + (b.highIncluded ? " is above " : " is not below ") +
               number(b.high);
    return std::nullopt;
}

std::optional<std::string> nameFault(std::string_view name) {
    return textFault("a name", name, kMaxFeedNameCharacters);
}

std::optional<std::string> keplerElementsFault(const KeplerElements& e) {
    const std::tuple<const char*, const std::optional<double>*, FeedQuantity> all[] = {
        {"periapsisEpoch", &e.periapsisEpoch, FeedQuantity::julianDate},
        {"periapsisDistance", &e.periapsisDistance, FeedQuantity::periapsisDistance},
        {"k", &e.k, FeedQuantity::gravitationalParameter},
        {"eccentricity", &e.eccentricity, FeedQuantity::eccentricity},
        {"inclination", &e.inclination, FeedQuantity::inclination},
        {"argumentOfPerihelion", &e.argumentOfPerihelion, FeedQuantity::angle},
        {"longitudeOfAscendingNode", &e.longitudeOfAscendingNode, FeedQuantity::angle},
        {"orbitalPeriod", &e.orbitalPeriod, FeedQuantity::periodDays},
    };
    // Every value is finite before any is compared, so a record reports the worst of its faults.
    for (const auto& [what, value, quantity] : all)
        if (*value && !std::isfinite(**value)) return std::string(what) + " is not a finite number";
    // What the orbit takes for an element the record leaves out (the period is only read, never taken).
    const std::pair<const char*, double> defaults[] = {
        {"periapsisEpoch", 0},
        {"periapsisDistance", 0},
        {"k", 1},
        {"eccentricity", 0},
        {"inclination", 0},
        {"argumentOfPerihelion", 0},
        {"longitudeOfAscendingNode", 0},
    };
    // The second pass checks each element, or its default when the record leaves it out. A missing
    // periapsisDistance takes 0, which is below 1e-6, so the fault reads "periapsisDistance is
    // missing (the orbit would take 0)". orbitalPeriod has no default, so a missing period is
    // skipped.
    for (const auto& [what, value, quantity] : all) {
        std::optional<double> taken = *value;
        for (const auto& [name, fallback] : defaults)
            if (!taken && std::string_view(name) == what) taken = fallback;
        if (!taken) continue;
        if (auto fault = numberFault(what, quantity, *taken))
            return *value ? fault
                          : std::string(what) + " is missing (the orbit would take " + number(*taken) + ")";
    }
    return std::nullopt;
}

std::optional<std::string> movingObjectRecordFault(const Value& record) {
    // The non-finite scan runs over the whole record first, so a later numeric check never meets
    // an infinity or a NaN.
    if (auto fault = nonFiniteFault(record, "a number")) return fault;
    // Only string values are measured: a name of any other type under these keys is not checked
    // here.
    if (const Value* names = presentIn(record, "names")) {
        if (const Value* id = names->find("uniqueId"))
            if (auto text = id->asString())
                if (auto fault = nameFault(*text)) return fault;
        if (const Value* common = names->find("common"); common && common->dict())
            for (const auto& [language, name] : *common->dict())
                if (auto text = name.asString())
                    if (auto fault = nameFault(*text)) return fault;
        if (const Value* systematic = names->find("systematic"))
            if (auto text = systematic->asString())
                if (auto fault = nameFault(*text)) return fault;
        if (const Value* alternate = names->find("alternate"); alternate && alternate->list())
            for (const Value& name : *alternate->list())
                if (auto text = name.asString())
                    if (auto fault = nameFault(*text)) return fault;
    }
    // Both the top-level orbit and data.meanOrbit must pass. The top-level one is reported first.
    if (auto fault = keplerOrbitFault(presentIn(record, "orbit"))) return fault;
    const Value* data = presentIn(record, "data");
    return keplerOrbitFault(data ? presentIn(*data, "meanOrbit") : nullptr);
}

// The checks run in a fixed order (name, position, finiteness, orbit bounds, texts, links), and
// the first fault found is returned.
std::optional<std::string> exoplanetFault(const ExoplanetRecord& p) {
    // A row without a name (read as "-") is no planet the lists could show or a later answer match.
    if (p.commonName.empty() || p.commonName == "-") return std::string("the row has no name");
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
    // These checks let NaN through as unknown, so the bounds check below can skip it through
    // knownNumberFault().
    for (const auto& [what, value] : numbers)
        if (auto fault = unknownOrFiniteFault(what, value)) return fault;
    const std::tuple<const char*, double, FeedQuantity> orbit[] = {
        {"eccentricity", p.eccentricity, FeedQuantity::eccentricity},
        {"semiMajorAxis_au", p.semiMajorAxis_au, FeedQuantity::semiMajorAxis},
        {"orbitalPeriod_d", p.orbitalPeriod_d, FeedQuantity::periodDays},
        {"inclination_deg", p.inclination_deg, FeedQuantity::inclination},
        {"perihelionTime_JD", p.periastronTime_JD, FeedQuantity::julianDate},
    };
    for (const auto& [what, value, quantity] : orbit)
        if (auto fault = knownNumberFault(what, quantity, value)) return fault;
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &p.commonName},
        {"detectionType", &p.detectionMethod},
        {"discoveryDate", &p.discoveryDate},
    };
    // Texts are measured in UTF-8 characters, not bytes, so the 256 limit allows more bytes than
    // that when the text has multi-byte characters.
    for (const auto& [what, text] : texts)
        if (auto fault = textFault(what, *text, kMaxFeedNameCharacters)) return fault;
    if (p.properName)
        if (auto fault = textFault("properName", *p.properName, kMaxFeedNameCharacters)) return fault;
    // Links get the larger kMaxFeedLinkCharacters limit (2048) rather than the name limit.
    for (const auto& [what, text] : {std::pair<const char*, const std::string*>{"exoplanetEncyclopediaLink",
                                                                                &p.exoplanetEncyclopediaLink},
                                     {"exoplanetDataExplorerLink", &p.exoplanetDataExplorerLink}})
        if (auto fault = textFault(what, *text, kMaxFeedLinkCharacters)) return fault;
    return std::nullopt;
}

bool answerKeepsEnough(std::size_t valid, std::size_t inUse) {
    // With inUse 40, 20 valid records are just enough (20 >= 0.5 × 40), while 19 are refused. With
    // inUse 0, any count passes, because 0 >= 0.
    return double(valid) >= kMinShareOfListInUse * double(inUse);
}

const char* leftOutReason(RecordFaultKind kind) {
    switch (kind) {
    case RecordFaultKind::impossibleValues:
        return "with impossible values";
    case RecordFaultKind::noOrbit:
        return "whose orbit couldn't be loaded";
    case RecordFaultKind::noPosition:
        return "whose orbit gives no position";
    case RecordFaultKind::builtInIdentity:
        return "whose identifier is a built-in body's";
    case RecordFaultKind::repeat:
        return "whose identifier an earlier record has";
    }
    // This line is reached only for a value outside the enumerators, and then gives the first
    // reason.
    return "with impossible values";
}

std::string normalizedCospar(const std::string& designator) {
    std::string compact;
    for (char c : designator) {
        if (c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        compact.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    // The two-line element form "98067A" writes the launch year with two digits (57-99 the 1900s).
    std::size_t digits = 0;
    // Only the leading run of digits is counted. "98067A" has five digits, the two-digit year
    // followed by the launch number, while the four-digit form "1998067A" has seven and is left as
    // it is.
    while (digits < compact.size() && std::isdigit(static_cast<unsigned char>(compact[digits])))
        ++digits;
    if (digits == 5) {
        const int yy = (compact[0] - '0') * 10 + (compact[1] - '0');
        // With yy = 98 the prefix is "19", giving "1998067A". With yy = 23 it is "20", giving
        // "2023001A".
        compact.insert(0, yy < 57 ? "20" : "19");
    }
    return compact;
}

std::vector<std::string> cosparSpellings(const std::string& designator) {
    const std::string compact = normalizedCospar(designator);
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    // The form must be four year digits, three launch-number digits and at least one letter.
    // Anything else gives no spellings at all.
    if (compact.size() < 8 || !std::all_of(compact.begin(), compact.begin() + 7, digit) ||
        !std::all_of(compact.begin() + 7, compact.end(), letter))
        return {};
    std::vector<std::string> spellings = {compact.substr(0, 4) + "-" + compact.substr(4)};
    const int year = std::stoi(compact.substr(0, 4));
    // The two-digit form is added only for years from 1957 to 2056, the years that
    // normalizedCospar() reads back to the same century.
    if (year >= 1957 && year < 2057) spellings.push_back(compact.substr(2));
    spellings.push_back(compact);
    return spellings;
}

std::vector<SatelliteIdentity> satelliteIdentities(std::optional<std::int64_t> norad,
                                                   const std::optional<std::string>& cospar) {
    std::vector<SatelliteIdentity> identities;
    // No satellite has the number 0: a record shows 0 for a number it lacks.
    if (norad && *norad > 0) {
        const std::string text = "NORAD " + std::to_string(*norad);
        identities.push_back({text, text});
    }
    if (cospar)
        if (std::string compact = normalizedCospar(*cospar); !compact.empty())
            identities.push_back({"COSPAR " + compact, "COSPAR " + *cospar});
    return identities;
}

std::vector<SatelliteIdentity> satelliteIdentities(const Value& record) {
    const Value* data = presentIn(record, "data");
    if (!data || !data->isDict()) return {};
    std::optional<std::int64_t> norad;
    if (const Value* number = presentIn(*data, "norad")) {
        // Read as the record decoder reads it: an integer, or a number with no fraction.
        if (auto n = number->asInt())
            norad = n;
        else if (auto d = number->asNumber();
                 d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18)
            norad = static_cast<std::int64_t>(*d);
    }
    const Value* cospar = presentIn(*data, "cospar");
    return satelliteIdentities(norad, cospar ? cospar->asString() : std::nullopt);
}

std::optional<std::string> repeatedIdentityFault(const std::vector<SatelliteIdentity>& identities,
                                                 const std::set<std::string>& taken) {
    // The first identity whose key is already taken decides the message, and the message uses its
    // shown form.
    for (const SatelliteIdentity& identity : identities)
        if (taken.count(identity.key)) return "a repeat of " + identity.shown;
    return std::nullopt;
}

void LeftOutRecords::add(const std::string& record, const std::string& fault) {
    // count_ grows for every record, but only the first kShown (3) records are quoted, so the line
    // stays short however many records fail.
    if (count_++ < kShown) {
        // A name may be the fault itself: only its start is quoted.
        std::size_t cut = std::min<std::size_t>(record.size(), 64);
        // The cut moves back off UTF-8 continuation bytes so that a multi-byte character is never
        // split before the "...".
        while (cut < record.size() && (static_cast<unsigned char>(record[cut]) & 0xC0) == 0x80)
            --cut;
        std::string shown = cut < record.size() ? record.substr(0, cut) + "..." : record;
        shown_ += (shown_.empty() ? "" : "; ") + ("\"" + shown + "\": " + fault);
    }
}

void LeftOutRecords::log(std::size_t total) const {
    if (count_ == 0) return;
    // With count_ 5 and kShown 3, the line ends with "; and 2 more".
    std::string more = count_ > kShown ? "; and " + std::to_string(count_ - kShown) + " more" : "";
    ORV_LOG_WARNING("Left out " + std::to_string(count_) + " of " + std::to_string(total) + " " + kind_ +
                    " records " + why_ + "; the first, " + shown_ + more);
}

LeftOutRecordsByKind::LeftOutRecordsByKind(const std::string& kind) {
    // Lines are built in kRecordFaultKinds order, and add() indexes them by the kind's enum value.
    // The list must therefore keep the enumeration's order.
    for (RecordFaultKind k : kRecordFaultKinds)
        lines_.emplace_back(kind, leftOutReason(k));
}

void LeftOutRecordsByKind::add(const std::string& record, const RecordFault& fault) {
    lines_[static_cast<std::size_t>(fault.kind)].add(record, fault.text);
}

void LeftOutRecordsByKind::log(std::size_t total) const {
    // Each line logs nothing when it has no records, so only the kinds that occurred produce
    // output.
    for (const LeftOutRecords& line : lines_)
        line.log(total);
}

} // namespace orvella
