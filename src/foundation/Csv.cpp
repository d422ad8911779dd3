#include "foundation/Csv.h"

namespace orvella {

namespace {

// Splits the text into records of fields; nothing on an unterminated quote.
std::optional<std::vector<std::vector<std::string>>> records(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, fieldStarted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (fieldStarted || !field.empty() || !record.empty()) {
                record.push_back(std::move(field));
                out.push_back(std::move(record));
            }
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
        }
    }
    if (quoted) return std::nullopt;
    if (fieldStarted || !field.empty() || !record.empty()) {
        record.push_back(std::move(field));
        out.push_back(std::move(record));
    }
    return out;
}

} // namespace

std::optional<CsvTable> parseCsv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // byte-order mark
    auto recs = records(text);
    if (!recs || recs->empty()) return std::nullopt;
    CsvTable table;
    table.header = (*recs)[0];
    for (std::size_t r = 1; r < recs->size(); ++r) {
        std::map<std::string, std::string> row;
        const auto& fields = (*recs)[r];
        for (std::size_t c = 0; c < fields.size() && c < table.header.size(); ++c)
            row[table.header[c]] = fields[c];
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace orvella
