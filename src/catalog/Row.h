#pragma once
// The current result row of a cursor, read column by column. A row is a view, not a copy: every read
// goes to the statement as it is at that moment. Once the cursor has finished, failed or run another
// statement, the row reads as all NULL.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

struct sqlite3_stmt;

namespace orvella {

class Cursor;

class Row {
public:
    explicit Row(std::shared_ptr<Cursor> cursor);

    // Text (UTF-8 up to the first NUL, ill-formed sequences as U+FFFD); nothing for NULL.
    std::optional<std::string> stringAtColumn(int column) const;
    // A copy of the bytes; nothing for NULL or a zero-length blob.
    std::optional<Bytes> blobAtColumn(int column) const;
    std::optional<double> doubleAtColumn(int column) const;
    std::optional<std::int64_t> int64AtColumn(int column) const;
    // One value per column: integers, doubles, text, blobs; NULL and empty blobs as the null value.
    ValueList array() const;

    int columnCount() const;

private:
    sqlite3_stmt* live() const;
    std::shared_ptr<Cursor> cursor_;
    sqlite3_stmt* stmt_ = nullptr;
    std::uint64_t generation_ = 0;
};

// Text from SQLite: cut at the first NUL, ill-formed UTF-8 replaced by U+FFFD.
std::string sanitizeUtf8(const char* bytes, int length);

} // namespace orvella
