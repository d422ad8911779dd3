#include "catalog/Row.h"

#include <sqlite3.h>

#include "catalog/Cursor.h"

namespace orvella {

std::string sanitizeUtf8(const char* bytes, int length) {
    std::string out;
    if (!bytes) return out;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    int n = 0;
    while (n < length && s[n] != 0)
        ++n;
    out.reserve(std::size_t(n));
    static const char kReplacement[] = "\xEF\xBF\xBD";
    int i = 0;
    while (i < n) {
        unsigned char c = s[i];
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        int j = 1;
        for (; j <= extra && i + j < n; ++j) {
            unsigned char cc = s[i + j];
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        bool complete = j == extra + 1;
        bool valid = complete && !(extra == 2 && cp < 0x800) &&
                     !(extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (valid) {
            out.append(bytes + i, std::size_t(extra + 1));
            i += extra + 1;
        } else {
            out += kReplacement;
            i += complete ? extra + 1 : j;
        }
    }
    return out;
}

Row::Row(std::shared_ptr<Cursor> cursor)
    : cursor_(std::move(cursor)), stmt_(cursor_->stmt_), generation_(cursor_->generation_) {}

sqlite3_stmt* Row::live() const {
    if (!cursor_ || cursor_->stmt_ != stmt_ || cursor_->generation_ != generation_) return nullptr;
    return stmt_;
}

int Row::columnCount() const {
    sqlite3_stmt* s = live();
    return s ? sqlite3_column_count(s) : 0;
}

std::optional<std::string> Row::stringAtColumn(int column) const {
    sqlite3_stmt* s = live();
    if (!s || sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(s, column);
    if (!text) return std::nullopt;
    return sanitizeUtf8(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column));
}

std::optional<Bytes> Row::blobAtColumn(int column) const {
    sqlite3_stmt* s = live();
    if (!s || sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    const void* blob = sqlite3_column_blob(s, column);
    int size = sqlite3_column_bytes(s, column);
    if (!blob || size <= 0) return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(blob);
    return Bytes(p, p + size);
}

std::optional<double> Row::doubleAtColumn(int column) const {
    sqlite3_stmt* s = live();
    if (!s || sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(s, column);
}

std::optional<std::int64_t> Row::int64AtColumn(int column) const {
    sqlite3_stmt* s = live();
    if (!s || sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(s, column);
}

ValueList Row::array() const {
    ValueList values;
    sqlite3_stmt* s = live();
    if (!s) return values;
    int n = sqlite3_column_count(s);
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            values.emplace_back(std::int64_t(sqlite3_column_int64(s, i)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(s, i));
            break;
        case SQLITE_TEXT: {
            auto text = stringAtColumn(i);
            values.push_back(text ? Value(*text) : Value());
            break;
        }
        case SQLITE_BLOB: {
            auto blob = blobAtColumn(i);
            values.push_back(blob ? Value(*blob) : Value());
            break;
        }
        default:
            values.emplace_back();
        }
    }
    return values;
}

} // namespace orvella
