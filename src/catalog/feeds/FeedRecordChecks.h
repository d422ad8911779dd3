#pragma once
// What a feed record must hold to be taken. Every number is finite, and each quantity the orbits and the
// object model compute with lies within the one table of bounds below (kFeedNumberBounds), which every feed
// applies alike: the moving-object feeds to their orbit elements, the exoplanet feed to its rows. Names are
// at most kMaxFeedNameCharacters characters. A record that fails is left out of its list (a download keeps
// the stored version of it, see acceptRecords() in FeedObjectModel.h and acceptExoplanetRows() in
// ExoplanetDownloader.h); an answer left with fewer than kMinShareOfListInUse of the list in use is refused
// whole, so a broken or hostile answer never replaces a good copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/feeds/ExoplanetRecord.h"
#include "foundation/Time.h"
#include "foundation/Value.h"

namespace orvella {

inline constexpr std::size_t kMaxFeedNameCharacters = 256;
// The least share of the list in use that an answer's valid records must reach to replace it: no real
// catalogue loses half its entries from one refresh to the next.
inline constexpr double kMinShareOfListInUse = 0.5;

// The quantities a feed record carries that the orbits and the object model compute with.
enum class FeedQuantity {
    gravitationalParameter, // k, AU^3/day^2
    eccentricity,
    periapsisDistance, // AU
    julianDate,        // an epoch: periapsis passage, periastron
    inclination,       // degrees
    angle,             // degrees: argument of periapsis, longitude of the node
    periodDays,
    semiMajorAxis, // AU
};

// The values one quantity may take: from `low` to `high`, each end included or not.
struct FeedNumberBound {
    FeedQuantity quantity;
    double low;
    bool lowIncluded;
    double high;
    bool highIncluded;
};

// The largest eccentricity taken. The Kepler solver settles for any eccentricity over the whole span of
// drawn dates up to far beyond this; the most eccentric body seen passing the Sun has about 3.4.
inline constexpr double kMaxFeedEccentricity = 100;
// The smallest periapsis distance (and semi-major axis) taken, AU: about 150 km, well under the closest
// moon's (Phobos, 6.2e-5 AU) and the closest sungrazer's (0.005 AU). Nearer, the solver loses the body.
inline constexpr double kMinFeedPeriapsisDistance = 1e-6;
// The largest periapsis distance taken, AU: a hundred times that of the farthest known body's.
inline constexpr double kMaxFeedPeriapsisDistance = 1e4;
// The smallest gravitational parameter, AU^3/day^2: far under a small asteroid's that holds a moon
// (about 1e-17); the Sun's is 2.96e-4.
inline constexpr double kMinFeedGravitationalParameter = 1e-20;
// The largest gravitational parameter, AU^3/day^2: an orbit without one takes 1.
inline constexpr double kMaxFeedGravitationalParameter = 1;
// The shortest period, days: under two minutes, far under the quickest moon's or exoplanet's.
inline constexpr double kMinFeedPeriodDays = 1e-3;
// The longest period, days: a thousand times the span of drawn dates.
inline constexpr double kMaxFeedPeriodDays = 1000 * (kLatestJulianDate - kEarliestJulianDate);

// Every end is included and is a value whose orbit the Kepler solver places across the drawn dates.
inline constexpr FeedNumberBound kFeedNumberBounds[] = {
    {FeedQuantity::gravitationalParameter, kMinFeedGravitationalParameter, true,
     kMaxFeedGravitationalParameter, true},
    {FeedQuantity::eccentricity, 0, true, kMaxFeedEccentricity, true},
    {FeedQuantity::periapsisDistance, kMinFeedPeriapsisDistance, true, kMaxFeedPeriapsisDistance, true},
    {FeedQuantity::julianDate, kEarliestJulianDate, true, kLatestJulianDate, true},
    {FeedQuantity::inclination, 0, true, 180, true},
    {FeedQuantity::angle, -360, true, 360, true},
    {FeedQuantity::periodDays, kMinFeedPeriodDays, true, kMaxFeedPeriodDays, true},
    {FeedQuantity::semiMajorAxis, kMinFeedPeriapsisDistance, true, kMaxFeedPeriapsisDistance, true},
};

// The bound of a quantity in kFeedNumberBounds.
const FeedNumberBound& feedNumberBound(FeedQuantity quantity);

// The fault of a value named `field`, or nothing: a finite number within the quantity's bound.
std::optional<std::string> numberFault(std::string_view field, FeedQuantity quantity, double value);

// The fault of a name, or nothing: a name is at most kMaxFeedNameCharacters characters (UTF-8).
std::optional<std::string> nameFault(std::string_view name);

// The elements of a Kepler orbit record, each absent when the record leaves it out. The orbit then takes
// its default (k = 1, the rest 0), and the default is what is checked: a record without a periapsis
// distance or a periapsis epoch fails, as 0 lies outside the table.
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

// Why a moving-object record (as decoded JSON) holds values no real body has, or nothing: a number that is
// not finite anywhere in it, a name too long, or Kepler elements ("orbit", and the data block's
// "meanOrbit") outside the table.
std::optional<std::string> movingObjectRecordFault(const Value& record);

// An exoplanet row: a name (not empty, not the "-" of a NULL name); a finite position; each number unknown
// (NaN) or finite; the known orbit within the table (eccentricity, semi-major axis, period, inclination,
// periastron date); texts of at most kMaxFeedNameCharacters characters (links at most
// kMaxFeedLinkCharacters).
inline constexpr std::size_t kMaxFeedLinkCharacters = 2048;
std::optional<std::string> exoplanetFault(const ExoplanetRecord& planet);

// True when `valid` records may replace a list of `inUse` (none in use: any).
bool answerKeepsEnough(std::size_t valid, std::size_t inUse);

// What keeps a moving-object record out of its list. Each kind has a line of its own in a file's log, in
// this order, and names what the records left out have in common (leftOutReason()).
enum class RecordFaultKind {
    impossibleValues, // a number or a name no real body has; no names or no identifier
    noOrbit,          // no orbit can be made: none given, or one whose parent is not a known body
    noPosition,       // the orbit gives no position at its epoch, now or across the drawn dates
    builtInIdentity,  // the identifier of a built-in body (the Sun, a planet, a moon outside the moons)
    repeat,           // the identifier, NORAD number or COSPAR designation of an earlier record
};
// Every kind, in the order of the enumeration.
inline constexpr RecordFaultKind kRecordFaultKinds[] = {
    RecordFaultKind::impossibleValues, RecordFaultKind::noOrbit, RecordFaultKind::noPosition,
    RecordFaultKind::builtInIdentity, RecordFaultKind::repeat};
// "with impossible values", "whose orbit couldn't be loaded", "whose orbit gives no position", "whose
// identifier is a built-in body's", "whose identifier an earlier record has".
const char* leftOutReason(RecordFaultKind kind);

// Why a record makes no whole object of its list: the kind, and the fault itself ("eccentricity -1 is below
// 0", "the identifier of Earth").
struct RecordFault {
    RecordFaultKind kind;
    std::string text;
};

// What names a satellite besides its identifier: its NORAD catalogue number (when above 0) and its COSPAR
// designation (compared in normalizedCospar() form, when not empty). Records that share one are one
// satellite: the first is taken, the others are left out as repeats.
struct SatelliteIdentity {
    std::string key;   // what is compared: "NORAD 25544", "COSPAR 1998067A"
    std::string shown; // what the log names: "NORAD 25544", "COSPAR 1998-067A"
};
std::vector<SatelliteIdentity> satelliteIdentities(std::optional<std::int64_t> norad,
                                                   const std::optional<std::string>& cospar);
// The same of a record as decoded JSON ("data.norad", "data.cospar").
std::vector<SatelliteIdentity> satelliteIdentities(const Value& record);
// An international designator in one form: upper case, no hyphens or blanks, four-digit year ("1998-067A",
// "1998-067-A" and "98067A" all give "1998067A").
std::string normalizedCospar(const std::string& designator);
// The forms a designator is written in, from any of them: the international "1998-067A", the two-line
// element set's "98067A" (launch years 1957-2056) and the normalizedCospar() form "1998067A". Nothing
// when the designator is no year, launch number and piece.
std::vector<std::string> cosparSpellings(const std::string& designator);
// The fault of a record whose identities (satelliteIdentities()) one of `taken` holds, or nothing.
std::optional<std::string> repeatedIdentityFault(const std::vector<SatelliteIdentity>& identities,
                                                 const std::set<std::string>& taken);

// Counts the records a file leaves out and logs them in one line, with the first few and their faults,
// however many there are.
class LeftOutRecords {
public:
    // How many records the line names.
    static constexpr std::size_t kShown = 3;
    // `why` says what the records left out have in common.
    explicit LeftOutRecords(std::string kind, std::string why = "with impossible values")
        : kind_(std::move(kind)), why_(std::move(why)) {}
    void add(const std::string& record, const std::string& fault);
    std::size_t count() const { return count_; }
    // "Left out 5 of 40 comet records with impossible values; the first, "X": eccentricity -1 is below 0;
    // "Y": k 0 is below 1e-20; "Z": inclination 181 is above 180; and 2 more"
    void log(std::size_t total) const;

private:
    std::string kind_;
    std::string why_;
    std::size_t count_ = 0;
    std::string shown_;
};

// The records a file leaves out, one line per kind of fault (LeftOutRecords), each record named once.
class LeftOutRecordsByKind {
public:
    // `kind` names the feed's records ("moving-object").
    explicit LeftOutRecordsByKind(const std::string& kind);
    void add(const std::string& record, const RecordFault& fault);
    // The lines, in the order of kRecordFaultKinds; none for a kind without records.
    void log(std::size_t total) const;

private:
    std::vector<LeftOutRecords> lines_;
};

} // namespace orvella
