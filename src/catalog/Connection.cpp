#include "catalog/Connection.h"

#include <sqlite3.h>

#include <iostream>

#include "catalog/Cursor.h"
#include "foundation/Logger.h"

namespace orvella {

std::optional<DatabaseError> checkSQLiteResult(sqlite3* handle, int result) {
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return std::nullopt;
    const char* message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
    std::string text = message ? message : "";
    // A diagnostic like the logger's, on standard error with the error mark.
    std::cerr << Logger::mark(LogLevel::error) << " Ledra: " << text << std::endl;
    return DatabaseError(text);
}

std::shared_ptr<Connection> Connection::open(const std::string& path, int flags) {
    std::shared_ptr<Connection> connection(new Connection());
    int result = sqlite3_open_v2(path.c_str(), &connection->db_, flags, nullptr);
    if (checkSQLiteResult(connection->db_, result)) {
        ORV_LOG_ERROR("Could not open file: " + path);
        return nullptr; // the destructor closes the half-made handle
    }
    connection->path_ = path;
    return connection;
}

Connection::~Connection() {
    if (!db_) return;
    int result = sqlite3_close(db_);
    checkSQLiteResult(db_, result);
}

std::shared_ptr<Cursor> Connection::cursor() {
    return std::make_shared<Cursor>(shared_from_this());
}

std::shared_ptr<Cursor> Connection::execute(const std::string& sql, const SqlParams& params) {
    auto c = cursor();
    try {
        c->execute(sql, params);
    } catch (const DatabaseError&) {
        return nullptr;
    }
    return c;
}

void Connection::executescript(const std::string& sql) {
    cursor()->executescript(sql);
}

std::int64_t Connection::lastrowid() const {
    return sqlite3_last_insert_rowid(db_);
}

} // namespace orvella
