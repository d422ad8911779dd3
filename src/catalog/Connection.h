#pragma once
// One open SQLite database file. Cursors keep their connection alive, so the file is closed only after
// every statement made on it has been finalised.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/DatabaseError.h"
#include "foundation/Value.h"

struct sqlite3;

namespace orvella {

class Cursor;

// Open flags: the built-in catalogues (read-only, serialised by SQLite) and writable tables.
inline constexpr int kOpenReadOnlyFullMutex = 0x00000001 | 0x00010000; // 65537
inline constexpr int kOpenReadWriteCreate = 0x00000002 | 0x00000004;   // 6

// Turns an SQLite result code into nothing (OK, ROW, DONE) or an error carrying SQLite's message for the
// handle; a failure is also printed as one line on standard output.
std::optional<DatabaseError> checkSQLiteResult(sqlite3* handle, int result);

// SQL parameters and result values: null, 64-bit integers, doubles, text and blobs (Value's Bytes).
// Any other kind of value is left unbound and compares as NULL.
using SqlParams = std::vector<Value>;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Nothing when the file cannot be opened (the failure is printed and logged).
    static std::shared_ptr<Connection> open(const std::string& path, int flags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A new cursor without a statement.
    std::shared_ptr<Cursor> cursor();
    // A cursor on which the statement has run, or nothing when it raised (the message has been printed).
    std::shared_ptr<Cursor> execute(const std::string& sql, const SqlParams& params = {});
    // Runs a script of one or more statements; a failure is printed only.
    void executescript(const std::string& sql);
    std::int64_t lastrowid() const;

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }

private:
    Connection() = default;
    sqlite3* db_ = nullptr;
    std::string path_;
};

} // namespace orvella
