#pragma once
// Comma-separated values with a header row (RFC 4180 quoting: "a, b" and "" for a quote).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

struct CsvTable {
    std::vector<std::string> header;
    // One map per data row, from column name to the row's value in that column. A row shorter than the
    // header lacks the missing columns.
    std::vector<std::map<std::string, std::string>> rows;
};

// Nothing when the text has an unterminated quoted field or no header.
std::optional<CsvTable> parseCsv(std::string_view text);

} // namespace orvella
