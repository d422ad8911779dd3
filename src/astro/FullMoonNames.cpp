#include "astro/FullMoonNames.h"

#include <cstdlib>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "foundation/Bundle.h"
#include "foundation/Csv.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "foundation/SystemTimeZone.h"
#include "foundation/Time.h"
#include "platform/Translate.h"

namespace orvella {

namespace {

// An optional sign and decimal digits; anything else counts as 0.
int parseMonth(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return 0;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        v = v * 10 + (text[i] - '0');
        if (v > 1000000) return 0;
    }
    return int(negative ? -v : v);
}

} // namespace

FullMoonNames::FullMoonNames(const std::filesystem::path& csvFile, const std::string& timeZone)
    : timeZone_(timeZone) {
    auto text = readFile(csvFile);
    if (!text) {
        ORV_LOG_ERROR("The file " + csvFile.filename().string() + " couldn't be read.");
        return;
    }
    auto table = parseCsv(*text);
    if (!table) {
        ORV_LOG_ERROR("The file " + csvFile.filename().string() + " couldn't be parsed.");
        return;
    }
    for (const auto& row : table->rows) {
        auto month = row.find("month");
        auto name = row.find("name");
        if (month == row.end() || name == row.end()) continue;
        names_.push_back({parseMonth(month->second), name->second});
    }
}

int FullMoonNames::monthOf(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    // No zone named: the system's, with the system's rules.
    icu::GregorianCalendar cal(timeZone_.empty()
                                   ? makeSystemIcuTimeZone().release()
                                   : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone_)),
                               status);
    cal.setTime((date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0, status);
    int month = cal.get(UCAL_MONTH, status) + 1;
    return U_FAILURE(status) ? 0 : month;
}

std::optional<FullMoonNames::FullMoonName> FullMoonNames::nameForDate(Date date,
                                                                      const std::string& language) const {
    if (language.substr(0, 2) != "en") return std::nullopt;
    int m = monthOf(date);
    int previous = monthOf(Date{date.secondsSinceReferenceDate - 2551442.9});
    if (previous == m) return FullMoonName{0, "Blue Moon"};
    if (m < 1 || std::size_t(m) > names_.size()) return std::nullopt;
    return names_[std::size_t(m - 1)];
}

std::optional<FullMoonNames::FullMoonName> FullMoonNames::nameForDate(Date date) const {
    return nameForDate(date, Translate::translateLanguage());
}

const FullMoonNames& fullMoonNames() {
    static const FullMoonNames shared(resourcesDirectory() / "fullMoonNames.csv");
    return shared;
}

} // namespace orvella
