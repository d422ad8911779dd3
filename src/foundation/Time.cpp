#include "foundation/Time.h"

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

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

struct DateFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    std::mutex lock; // ICU formatters are not safe to share between threads
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::~DateFormatter() = default;

std::unique_ptr<DateFormatter> DateFormatter::withPattern(const std::string& pattern,
                                                          const std::string& locale,
                                                          const std::string& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    auto impl = std::make_unique<Impl>();
    impl->format =
        std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), loc, status);
    if (U_FAILURE(status)) fatal("Bad date pattern " + pattern);
    impl->format->adoptTimeZone(timeZone.empty()
                                    ? makeSystemIcuTimeZone().release()
                                    : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // Always the proleptic-free Gregorian calendar, whatever the locale's own calendar is.
    impl->format->adoptCalendar(
        new icu::GregorianCalendar(impl->format->getTimeZone().clone(), icu::Locale("en_US_POSIX"), status));
    return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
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
    auto impl = std::make_unique<Impl>();
    impl->format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle),
                                                               icu::Locale::getDefault()));
    if (!impl->format) fatal("Cannot create a date formatter");
    impl->format->adoptTimeZone(makeSystemIcuTimeZone().release());
    return std::unique_ptr<DateFormatter>(new DateFormatter(std::move(impl)));
}

std::string DateFormatter::string(Date date) const {
    icu::UnicodeString text;
    {
        std::lock_guard guard(impl_->lock);
        impl_->format->format(toUDate(date), text);
    }
    std::string out;
    text.toUTF8String(out);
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
    return DateFormatter::withPattern("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "en_US_POSIX", "GMT");
}

const DateFormatter& httpDateFormatter() {
    static auto f = DateFormatter::withPattern("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "en_US", "GMT");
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
