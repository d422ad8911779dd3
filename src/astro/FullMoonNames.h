#pragma once
// Traditional names of full moons by month; the second full moon of a calendar month is a
// "Blue Moon". Names are given only in English.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

class FullMoonNames {
public:
    struct FullMoonName {
        int month = 0;
        std::string name;
        friend bool operator==(const FullMoonName&, const FullMoonName&) = default;
    };

    // Reads a CSV with "month" and "name" columns; the n-th row serves month n. A file that cannot be
    // read or parsed is logged and leaves the table empty. Months are counted in the time zone that is
    // current when the table is made, or in the given time zone (an IANA id such as "Asia/Tokyo").
    explicit FullMoonNames(const std::filesystem::path& csvFile, const std::string& timeZone = "");

    // The name of a full moon at this instant, when the interface language is English.
    std::optional<FullMoonName> nameForDate(Date date) const;
    std::optional<FullMoonName> nameForDate(Date date, const std::string& languageCode) const;

    const std::vector<FullMoonName>& names() const { return names_; }

private:
    int monthOf(Date date) const;
    std::vector<FullMoonName> names_;
    std::string timeZone_;
};

// The shared table from the built-in "fullMoonNames.csv".
const FullMoonNames& fullMoonNames();

} // namespace orvella
