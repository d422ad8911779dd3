#include "astro/ElementSet.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "astro/Sgp4Propagator.h"
#include "foundation/NumberFormat.h"

namespace orvella {

namespace {

// Revolutions per day divided by this give radians per minute (1440 / 2 pi).
constexpr double kRevPerDayPerRadPerMinute = 229.1831180523293;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
constexpr std::size_t kFieldsLength = 68; // every field up to the element or revolution number
constexpr std::size_t kLineLength = 69;   // with the checksum

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimEnd(std::string_view s) {
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}
std::string_view trim(std::string_view s) {
    s = trimEnd(s);
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// One line of the element set, read by columns counted from 1 as in the format's description.
class Line {
public:
    Line(std::string_view text, int number) : text_(text), number_(number) {}

    std::size_t length() const { return text_.size(); }
    std::string_view text() const { return text_; }

    [[noreturn]] void fail(const std::string& what) const {
        throw ElementSetError("element set line " + std::to_string(number_) + ": " + what);
    }
    [[noreturn]] void failField(int first, int last, const char* name, std::string_view found) const {
        fail("columns " + std::to_string(first) + "-" + std::to_string(last) + " (" + name +
             ") are not a number: \"" + std::string(found) + "\"");
    }

    // Columns first..last, inclusive; the caller has checked the length.
    std::string_view columns(int first, int last) const {
        return text_.substr(std::size_t(first - 1), std::size_t(last - first + 1));
    }
    char column(int c) const { return text_[std::size_t(c - 1)]; }

    // A decimal number: optional sign, digits with at most one point, blanks around.
    double decimal(int first, int last, const char* name) const {
        const std::string_view raw = columns(first, last);
        const std::string_view s = trim(raw);
        std::size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        int digits = 0, points = 0;
        for (; i < s.size(); ++i) {
            if (isDigit(s[i]))
                ++digits;
            else if (s[i] == '.' && points == 0)
                ++points;
            else
                failField(first, last, name, raw);
        }
        if (digits == 0) failField(first, last, name, raw);
        const std::optional<double> value = parseDoubleC(s);
        if (!value) failField(first, last, name, raw);
        return *value;
    }

    // A whole number of digits, right-aligned (leading blanks allowed).
    std::int64_t integer(int first, int last, const char* name) const {
        const std::string_view raw = columns(first, last);
        const std::string_view s = trim(raw);
        if (s.empty() || trimEnd(raw).size() != raw.size()) failField(first, last, name, raw);
        std::int64_t value = 0;
        for (char c : s) {
            if (!isDigit(c)) failField(first, last, name, raw);
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // Digits after an implied leading decimal point; blanks count as zeros.
    double impliedDecimal(int first, int last, const char* name) const {
        const std::string_view raw = columns(first, last);
        std::string text = "0.";
        for (char c : raw) {
            if (c == ' ')
                text += '0';
            else if (isDigit(c))
                text += c;
            else
                failField(first, last, name, raw);
        }
        return *parseDoubleC(text);
    }

    // The packed form of eight columns "±NNNNN±E" meaning ±0.NNNNN × 10^±E. Blank signs are '+', blank
    // digits zeros.
    double packedExponential(int first, const char* name) const {
        const int last = first + 7;
        const std::string_view raw = columns(first, last);
        auto sign = [&](char c) {
            if (c == ' ' || c == '+') return 1;
            if (c == '-') return -1;
            failField(first, last, name, raw);
        };
        auto digit = [&](char c) {
            if (c == ' ') return 0;
            if (!isDigit(c)) failField(first, last, name, raw);
            return c - '0';
        };
        const int mantissaSign = sign(raw[0]);
        double mantissa = 0.0;
        for (int i = 1; i <= 5; ++i)
            mantissa = mantissa * 10.0 + digit(raw[std::size_t(i)]);
        const int exponent = sign(raw[6]) * digit(raw[7]);
        return mantissaSign * mantissa / 1e5 * std::pow(10.0, exponent);
    }

private:
    std::string_view text_;
    int number_;
};

void checkLine(const Line& line, int number, bool mayCarryTimes) {
    if (line.length() < kFieldsLength)
        line.fail("too short: " + std::to_string(line.length()) + " characters, need at least " +
                  std::to_string(kFieldsLength));
    if (line.length() > kLineLength && !mayCarryTimes)
        line.fail("too long: " + std::to_string(line.length()) + " characters, at most " +
                  std::to_string(kLineLength));
    if (line.column(1) != char('0' + number))
        line.fail("column 1 must hold the line number " + std::to_string(number) + ", found \"" +
                  std::string(1, line.column(1)) + "\"");
}

// The start, stop and step of a verification run after the checksum of line 2.
ElementSetRunTimes verificationTimes(const Line& line) {
    std::string_view rest =
        line.length() > kLineLength ? line.text().substr(kLineLength) : std::string_view();
    double values[3];
    for (double& value : values) {
        rest = trim(rest);
        std::size_t end = 0;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        const std::optional<double> parsed = parseDoubleC(rest.substr(0, end));
        if (!parsed) line.fail("a verification run needs start, stop and step minutes after column 69");
        value = *parsed;
        rest.remove_prefix(end);
    }
    return {values[0], values[1], values[2]};
}

} // namespace

elsetrec twoLineElementsToSatrec(std::string_view line1, std::string_view line2, char typerun, int whichconst,
                                 ElementSetRunTimes* times) {
    const Line first(trimEnd(line1), 1);
    const Line second(trimEnd(line2), 2);
    checkLine(first, 1, false);
    checkLine(second, 2, typerun == 'v');

    elsetrec rec;
    rec.satnum = first.integer(3, 7, "catalogue number");
    rec.epochyr = std::int32_t(first.integer(19, 20, "epoch year"));
    rec.epochdays = first.decimal(21, 32, "epoch day");
    // Day 1.0 is 1 January 0h; a leap year's last day ends before 367.0, and 367 is kept for element
    // sets written just past the year's end.
    if (!(rec.epochdays >= 1.0 && rec.epochdays < 368.0))
        first.fail("columns 21-32 (epoch day) must be a day of the year from 1 to 367: \"" +
                   std::string(first.columns(21, 32)) + "\"");
    rec.ndot = first.decimal(34, 43, "first derivative of mean motion");
    rec.nddot = first.packedExponential(45, "second derivative of mean motion");
    rec.bstar = first.packedExponential(54, "drag term");

    second.integer(3, 7, "catalogue number");
    rec.inclo = second.decimal(9, 16, "inclination");
    rec.nodeo = second.decimal(18, 25, "right ascension of the ascending node");
    rec.ecco = second.impliedDecimal(27, 33, "eccentricity");
    rec.argpo = second.decimal(35, 42, "argument of perigee");
    rec.mo = second.decimal(44, 51, "mean anomaly");
    rec.no = second.decimal(53, 63, "mean motion");
    if (rec.no <= 0.0) second.fail("the mean motion must be positive");

    ElementSetRunTimes runTimes;
    if (typerun == 'v')
        runTimes = verificationTimes(second);
    else if (typerun == 'c')
        runTimes = {-1440.0, 1440.0, 10.0};
    if (times && (typerun == 'v' || typerun == 'c')) *times = runTimes;

    // Model units: radians, radians per minute and its derivatives.
    rec.no = rec.no / kRevPerDayPerRadPerMinute;
    rec.ndot = rec.ndot / (kRevPerDayPerRadPerMinute * 1440.0);
    rec.nddot = rec.nddot / (kRevPerDayPerRadPerMinute * 1440.0 * 1440.0);
    rec.inclo *= kDegreesToRadians;
    rec.nodeo *= kDegreesToRadians;
    rec.argpo *= kDegreesToRadians;
    rec.mo *= kDegreesToRadians;

    Sgp4GravityConstants gravity;
    sgp4GravityConstants(whichconst, gravity);
    rec.a = std::pow(rec.no * gravity.tumin, -2.0 / 3.0);
    rec.alta = rec.a * (1.0 + rec.ecco) - 1.0;
    rec.altp = rec.a * (1.0 - rec.ecco) - 1.0;

    // Two-digit years cover 1957 to 2056.
    const int year = rec.epochyr < 57 ? rec.epochyr + 2000 : rec.epochyr + 1900;
    const MonthDayTime mdt = dayOfYearToMonthDayTime(year, rec.epochdays);
    rec.jdsatepoch = julianDayFromCalendar(year, mdt.month, mdt.day, mdt.hour, mdt.minute, mdt.second);

    sgp4Init(whichconst, rec.satnum, rec.jdsatepoch - 2433281.5, rec.bstar, rec.ecco, rec.argpo, rec.inclo,
             rec.mo, rec.no, rec.nodeo, rec);
    return rec;
}

double julianDayFromCalendar(int year, int month, int day, int hour, int minute, double second) {
    return 367.0 * year - std::floor(7.0 * (year + std::floor((month + 9) / 12.0)) * 0.25) +
           std::floor(275.0 * month / 9.0) + day + 1721013.5 +
           ((second / 60.0 + minute) / 60.0 + hour) / 24.0;
}

MonthDayTime dayOfYearToMonthDayTime(int year, double days) {
    int monthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year % 4 == 0) monthLength[1] = 29;

    const int dayOfYear = int(std::floor(days));
    MonthDayTime result;
    int before = 0; // days in the months before result.month
    while (result.month < 12 && dayOfYear > before + monthLength[result.month - 1]) {
        before += monthLength[result.month - 1];
        ++result.month;
    }
    result.day = dayOfYear - before;

    double temp = (days - dayOfYear) * 24.0;
    result.hour = int(std::floor(temp));
    temp = (temp - result.hour) * 60.0;
    result.minute = int(std::floor(temp));
    result.second = (temp - result.minute) * 60.0;
    return result;
}

} // namespace orvella
