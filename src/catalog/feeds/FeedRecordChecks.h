#pragma once
// What a feed record must hold to be taken: finite numbers, orbits of a real shape (eccentricity at least
// 0, perihelion distance above 0, inclination from 0 to 180 degrees) and names of at most
// kMaxFeedNameCharacters characters. A record that fails is left out of its list; an answer left with
// fewer than kMinShareOfListInUse of the list in use is refused whole, so a broken or hostile answer never
// replaces a good copy.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/feeds/ExoplanetRecord.h"

namespace orvella {

inline constexpr std::size_t kMaxFeedNameCharacters = 256;
// The least share of the list in use that an answer's valid records must reach to replace it: no real
// catalogue loses half its entries from one refresh to the next.
inline constexpr double kMinShareOfListInUse = 0.5;

// The fault of a name, or nothing: a name is at most kMaxFeedNameCharacters characters (UTF-8).
std::optional<std::string> nameFault(std::string_view name);

// The elements of a Kepler orbit record, each absent when the record leaves it out (the orbit then takes
// its default).
struct KeplerElements {
    std::optional<double> periapsisEpoch;
    std::optional<double> periapsisDistance; // AU
    std::optional<double> k;
    std::optional<double> eccentricity;
    std::optional<double> inclination; // degrees
    std::optional<double> argumentOfPerihelion;
    std::optional<double> longitudeOfAscendingNode;
    std::optional<double> orbitalPeriod;
};
std::optional<std::string> keplerElementsFault(const KeplerElements& elements);

// An exoplanet row: a finite position; each number unknown (NaN) or finite; a known eccentricity at least
// 0, semi-major axis and period above 0, inclination from 0 to 180 degrees; texts of at most
// kMaxFeedNameCharacters characters (links at most kMaxFeedLinkCharacters).
inline constexpr std::size_t kMaxFeedLinkCharacters = 2048;
std::optional<std::string> exoplanetFault(const ExoplanetRecord& planet);

// True when `valid` records may replace a list of `inUse` (none in use: any).
bool answerKeepsEnough(std::size_t valid, std::size_t inUse);

// Counts the records a file leaves out and logs them once, with the first fault.
class LeftOutRecords {
public:
    explicit LeftOutRecords(std::string kind) : kind_(std::move(kind)) {}
    void add(const std::string& record, const std::string& fault);
    std::size_t count() const { return count_; }
    // "Left out 3 of 40 comet records with impossible values; the first, "X": eccentricity -1 is below 0"
    void log(std::size_t total) const;

private:
    std::string kind_;
    std::size_t count_ = 0;
    std::string first_;
};

} // namespace orvella
