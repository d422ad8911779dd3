#include "foundation/Time.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/PropertyList.h"
#include "foundation/SystemTimeZone.h"

namespace orvella {

namespace {
UDate toUDate(Date d) {
    return (d.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0;
}
Date fromUDate(UDate u) {
    return Date{u / 1000.0 - kUnixSecondsAtReferenceDate};
}
} // namespace

Date now() {
    using namespace std::chrono;
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return Date{unix - kUnixSecondsAtReferenceDate};
}

// ---- Delta-T ----

namespace {

std::mutex& deltaTLock() {
    static std::mutex m;
    return m;
}

DeltaTTable& deltaTTable() {
    static DeltaTTable table;
    return table;
}

// Caller holds deltaTLock.
void loadDeltaTTableLocked() {
    auto path = bundleResource("timeData", "plist");
    if (!path) fatal("Missing resource timeData.plist");
    auto plist = readPropertyListFile(*path);
    if (!plist || !plist->isDict()) fatal("timeData.plist is not a dictionary");
    const Value* start = plist->find("startDate");
    const Value* interval = plist->find("interval");
    const Value* values = plist->find("deltaT");
    if (!start || !start->asNumber() || !interval || !interval->asNumber() || !values || !values->list())
        fatal("timeData.plist lacks startDate, interval or deltaT");
    DeltaTTable t;
    t.startDate = *start->asNumber();
    t.interval = *interval->asNumber();
    for (const Value& v : *values->list()) {
        auto d = v.asNumber();
        if (!d) fatal("timeData.plist holds a Delta-T value that is not a number");
        t.deltaT.push_back(*d);
    }
    deltaTTable() = std::move(t);
}

// Caller holds deltaTLock and the table is loaded.
double deltaTAtLocked(double jd) {
    const DeltaTTable& t = deltaTTable();
    if (t.deltaT.empty()) fatal("The Delta-T table is empty");
    double q = (jd - t.startDate) / t.interval;
    if (!std::isfinite(q)) fatal("Delta-T index is not a finite number");
    double n = double(t.deltaT.size());
    double i = std::trunc(q);
    if (i < 0) i = 0;
    if (i > n - 1) i = n - 1;
    return t.deltaT[std::size_t(i)];
}

double deltaTLookup(double jd) {
    std::lock_guard guard(deltaTLock());
    if (deltaTTable().startDate == 0) loadDeltaTTableLocked();
    return deltaTAtLocked(jd);
}

} // namespace

void loadDeltaTTable() {
    std::lock_guard guard(deltaTLock());
    loadDeltaTTableLocked();
}

void setDeltaTTable(DeltaTTable table) {
    std::lock_guard guard(deltaTLock());
    deltaTTable() = std::move(table);
}

DeltaTTable deltaTTableCopy() {
    std::lock_guard guard(deltaTLock());
    return deltaTTable();
}

double utToTT(double jd) {
    if (!std::isfinite(jd)) return kJ2000;
    return jd + deltaTLookup(jd) / kSecondsPerDay;
}

double ttToUT(double jd) {
    if (!std::isfinite(jd)) return kJ2000;
    // Loads the table when needed, as utToTT does.
    return jd - deltaTLookup(jd) / kSecondsPerDay;
}

double deltaTSeconds(double jdUT) {
    return deltaTLookup(jdUT);
}

// ---- calendar helpers ----

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(Date date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(
        new icu::GregorianCalendar(makeSystemIcuTimeZone().release(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) fatal("Cannot create a Gregorian calendar");
    cal->setTime(toUDate(date), status);
    return cal;
}

Date midnight(Date date, int addDays) {
    auto cal = makeCalendar(date);
    UErrorCode status = U_ZERO_ERROR;
    int32_t era = cal->get(UCAL_ERA, status);
    int32_t year = cal->get(UCAL_YEAR, status);
    int32_t month = cal->get(UCAL_MONTH, status);
    int32_t day = cal->get(UCAL_DATE, status);
    cal->clear();
    // A day starts at its first moment: of a midnight that occurs twice (clocks turned back from 01:00),
    // the earlier one; a midnight that never occurs (clocks turned forward from 00:00) is read with the
    // offset before the change, which is the moment of the change.
    cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    cal->set(UCAL_ERA, era);
    cal->set(year, month, day + addDays, 0, 0, 0);
    UDate u = cal->getTime(status);
    if (U_FAILURE(status)) return date;
    return fromUDate(u);
}

} // namespace

Date startOfDay(Date date) {
    return midnight(date, 0);
}
Date startOfNextDay(Date date) {
    return midnight(date, 1);
}

Date buildDate() {
    struct statx sx {};
    if (statx(AT_FDCWD, "/proc/self/exe", 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        return Date{double(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec / 1e9 - kUnixSecondsAtReferenceDate};
    }
    return now();
}

// ---- formatters ----

namespace {

// A date pattern as its parts: runs of one field letter ("yyyy", "MMM") and the literal text between them,
// unquoted.
struct PatternPart {
    bool field = false;
    icu::UnicodeString text;
};

bool isFieldLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::vector<PatternPart> patternParts(const icu::UnicodeString& pattern) {
    std::vector<PatternPart> parts;
    auto literal = [&parts](char16_t c) {
        if (parts.empty() || parts.back().field) parts.push_back({false, {}});
        parts.back().text.append(c);
    };
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'' && i + 1 < pattern.length() && pattern.charAt(i + 1) == u'\'') {
            literal(c); // two quotes are one, inside quotes or out
            ++i;
        } else if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && isFieldLetter(c)) {
            if (parts.empty() || !parts.back().field || parts.back().text.charAt(0) != c)
                parts.push_back({true, {}});
            parts.back().text.append(c);
        } else {
            literal(c);
        }
    }
    return parts;
}

// The parts as a pattern again: each run of literal text quoted whole (two quoted runs side by side
// would read as a quote).
icu::UnicodeString patternOf(const std::vector<PatternPart>& parts) {
    icu::UnicodeString out, literal;
    auto flush = [&] {
        if (literal.isEmpty()) return;
        literal.findAndReplace(u"'", u"''");
        out += u'\'';
        out += literal;
        out += u'\'';
        literal.remove();
    };
    for (const PatternPart& part : parts) {
        if (!part.field) {
            literal += part.text;
            continue;
        }
        flush();
        out += part.text;
    }
    flush();
    return out;
}

bool isField(const PatternPart& part, char16_t letter) {
    return part.field && part.text.charAt(0) == letter;
}

// Where the locale writes the era beside a year: after it or before it, and the text between the two
// ("y G" in English and German: after, a blank between; "Gy年" in Japanese: before, nothing between).
struct EraPlacement {
    bool after = true;
    icu::UnicodeString between = u" ";
};

EraPlacement findEraPlacement(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return {};
    const icu::UnicodeString best = generator->getBestPattern(u"Gy", status);
    if (U_FAILURE(status)) return {};
    const auto parts = patternParts(best);
    std::size_t era = parts.size(), year = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (isField(parts[i], u'G') && era == parts.size()) era = i;
        if (isField(parts[i], u'y') && year == parts.size()) year = i;
    }
    if (era == parts.size() || year == parts.size()) return {};
    EraPlacement placement{year < era, {}};
    for (std::size_t i = std::min(era, year) + 1; i < std::max(era, year); ++i)
        if (!parts[i].field) placement.between += parts[i].text;
    return placement;
}

// The locale data are read once for each locale.
EraPlacement eraPlacement(const icu::Locale& locale) {
    static std::mutex lock;
    static std::map<std::string, EraPlacement> known;
    std::lock_guard guard(lock);
    auto [at, added] = known.try_emplace(locale.getName());
    if (added) at->second = findEraPlacement(locale);
    return at->second;
}

// Whether the pattern writes the years AD 1-99 in one or two digits ("M/d/yy", "dd.MM.y"), as modern
// years are written: "15.08.27" reads as 2027.
bool writesShortYears(const icu::UnicodeString& pattern) {
    for (const PatternPart& part : patternParts(pattern))
        if (isField(part, u'y')) return part.text.length() <= 2;
    return false;
}

// The pattern with the locale's era beside its year of the era ("MMM d, y G" for "MMM d, y"; "dd.MM.y G"
// for "dd.MM.y"); nothing when it writes no year of the era or writes the era already. A two-digit year
// is written whole beside the era: 3000 BC is "1/1/3000 BC", not "1/1/00 BC".
std::optional<icu::UnicodeString> patternWithEra(const icu::UnicodeString& pattern,
                                                 const icu::Locale& locale) {
    auto parts = patternParts(pattern);
    std::size_t year = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (isField(parts[i], u'G')) return std::nullopt;
        if (isField(parts[i], u'y') && year == parts.size()) year = i;
    }
    if (year == parts.size()) return std::nullopt;
    if (parts[year].text.length() == 2) parts[year].text = u"y";
    const EraPlacement placement = eraPlacement(locale);
    const PatternPart era{true, u"G"};
    if (!placement.after) {
        parts.insert(parts.begin() + std::ptrdiff_t(year), {era, PatternPart{false, placement.between}});
        return patternOf(parts);
    }
    // Words the locale writes between the year and the era that the pattern already has after the year
    // (Russian "y 'г'. G" in "d MMM y 'г'.") are written once, the era after them.
    icu::UnicodeString lead = placement.between;
    int32_t end = lead.length();
    while (end > 0 && u_isWhitespace(lead.charAt(end - 1)))
        --end;
    const icu::UnicodeString tail(lead, end);
    lead.truncate(end);
    const std::size_t next = year + 1;
    if (!lead.isEmpty() && next < parts.size() && !parts[next].field && parts[next].text.startsWith(lead)) {
        const icu::UnicodeString rest(parts[next].text, lead.length());
        parts[next].text = lead;
        parts.insert(parts.begin() + std::ptrdiff_t(next) + 1,
                     {PatternPart{false, tail}, era, PatternPart{false, rest}});
    } else {
        parts.insert(parts.begin() + std::ptrdiff_t(next), {PatternPart{false, placement.between}, era});
    }
    return patternOf(parts);
}

} // namespace

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    // The same format with the era beside the year, for the moments before `firstMomentWithoutEra`; none
    // when the pattern writes no year of the era or the era itself, or when programs read the text.
    std::unique_ptr<icu::DateFormat> withEra;
    // AD 1 January 1, 00:00 in the format's calendar and time zone; AD 100 January 1 where the pattern
    // writes the years AD 1-99 as modern years are written ("8/15/27" for AD 27).
    UDate firstMomentWithoutEra = 0;
    std::mutex lock; // ICU formatters are not safe to share between threads

    // Makes `withEra` for a format written for people. Only on the Gregorian calendar (Julian before 1582
    // October 15), whose eras the program's years are counted in; a locale's own calendar keeps its own.
    void addEra(const icu::Locale& locale) {
        if (format->getDynamicClassID() != icu::SimpleDateFormat::getStaticClassID()) return;
        const auto& simple = static_cast<const icu::SimpleDateFormat&>(*format);
        const icu::Calendar* calendar = simple.getCalendar();
        if (!calendar || std::strcmp(calendar->getType(), "gregorian") != 0) return;
        icu::UnicodeString pattern;
        simple.toPattern(pattern);
        const auto eraPattern = patternWithEra(pattern, locale);
        if (!eraPattern) return;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> start(calendar->clone());
        start->clear();
        start->set(UCAL_ERA, icu::GregorianCalendar::AD);
        start->set(writesShortYears(pattern) ? 100 : 1, UCAL_JANUARY, 1, 0, 0, 0);
        const UDate first = start->getTime(status);
        if (U_FAILURE(status)) return;
        std::unique_ptr<icu::SimpleDateFormat> era(simple.clone());
        era->applyPattern(*eraPattern);
        withEra = std::move(era);
        firstMomentWithoutEra = first;
    }
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::~DateFormatter() = default;

namespace {

std::unique_ptr<DateFormatter::Impl> patternFormat(const std::string& pattern, const icu::Locale& locale,
                                                   const std::string& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    auto impl = std::make_unique<DateFormatter::Impl>();
    impl->format =
        std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), locale, status);
    if (U_FAILURE(status)) fatal("Bad date pattern " + pattern);
    impl->format->adoptTimeZone(timeZone.empty()
                                    ? makeSystemIcuTimeZone().release()
                                    : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // Always the proleptic-free Gregorian calendar, whatever the locale's own calendar is.
    impl->format->adoptCalendar(
        new icu::GregorianCalendar(impl->format->getTimeZone().clone(), icu::Locale("en_US_POSIX"), status));
    return impl;
}

} // namespace

std::unique_ptr<DateFormatter> DateFormatter::withPattern(const std::string& pattern,
                                                          const std::string& locale,
                                                          const std::string& timeZone) {
    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    auto impl = patternFormat(pattern, loc, timeZone);
    impl->addEra(loc);
    return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
}

std::unique_ptr<DateFormatter> DateFormatter::forMachines(const std::string& pattern,
                                                          const std::string& timeZone) {
    return std::unique_ptr<DateFormatter>(
        new DateFormatter(patternFormat(pattern, icu::Locale("en_US_POSIX"), timeZone)));
}

std::unique_ptr<DateFormatter> DateFormatter::withStyles(Style dateStyle, Style timeStyle) {
    auto icuStyle = [](Style s) {
        switch (s) {
        case Style::none:
            return icu::DateFormat::kNone;
        case Style::shortStyle:
            return icu::DateFormat::kShort;
        case Style::medium:
            return icu::DateFormat::kMedium;
        case Style::longStyle:
            return icu::DateFormat::kLong;
        case Style::full:
            return icu::DateFormat::kFull;
        }
        return icu::DateFormat::kNone;
    };
    const icu::Locale locale = icu::Locale::getDefault();
    auto impl = std::make_unique<Impl>();
    impl->format.reset(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    if (!impl->format) fatal("Cannot create a date formatter");
    impl->format->adoptTimeZone(makeSystemIcuTimeZone().release());
    impl->addEra(locale);
    return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
}

std::string DateFormatter::string(Date date) const {
    const UDate u = toUDate(date);
    icu::UnicodeString text;
    {
        std::lock_guard guard(impl_->lock);
        const bool withEra = impl_->withEra && u < impl_->firstMomentWithoutEra;
        (withEra ? impl_->withEra : impl_->format)->format(u, text);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string DateFormatter::pattern(Date date) const {
    icu::UnicodeString pattern;
    {
        std::lock_guard guard(impl_->lock);
        const bool withEra = impl_->withEra && toUDate(date) < impl_->firstMomentWithoutEra;
        const icu::DateFormat& format = withEra ? *impl_->withEra : *impl_->format;
        if (format.getDynamicClassID() == icu::SimpleDateFormat::getStaticClassID())
            static_cast<const icu::SimpleDateFormat&>(format).toPattern(pattern);
    }
    std::string out;
    pattern.toUTF8String(out);
    return out;
}

std::string DateFormatter::stringFromJulianDate(double jd) const {
    if (jd == kNoDate) return "-";
    return string(dateFromJulianDate(jd));
}

std::optional<Date> DateFormatter::parse(const std::string& text) const {
    UErrorCode status = U_ZERO_ERROR;
    UDate u;
    {
        std::lock_guard guard(impl_->lock);
        impl_->format->setLenient(false);
        u = impl_->format->parse(icu::UnicodeString::fromUTF8(text), status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(u);
}

std::unique_ptr<DateFormatter> isoFormatter() {
    return DateFormatter::forMachines("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "GMT");
}

const DateFormatter& httpDateFormatter() {
    static auto f = DateFormatter::forMachines("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "GMT");
    return *f;
}

namespace {
std::mutex& mediumLock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const DateFormatter>& mediumSlot() {
    static std::shared_ptr<const DateFormatter> f =
        DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::medium);
    return f;
}
} // namespace

std::shared_ptr<const DateFormatter> mediumDateFormatter() {
    std::lock_guard guard(mediumLock());
    return mediumSlot();
}

void setMediumDateFormatter(std::shared_ptr<const DateFormatter> formatter) {
    std::lock_guard guard(mediumLock());
    mediumSlot() = std::move(formatter);
}

const DateFormatter& longDateFormatter() {
    static auto f = DateFormatter::withStyles(DateFormatter::Style::longStyle, DateFormatter::Style::none);
    return *f;
}

const DateFormatter& shortTimeFormatter() {
    static auto f = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    return *f;
}

} // namespace orvella
