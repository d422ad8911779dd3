#include "catalog/Cursor.h"

#include <sqlite3.h>

namespace orvella {

namespace {

void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    // Bind results are ignored: a bad index or a type SQLite refuses leaves the parameter NULL.
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (auto s = std::get_if<std::string>(&value.storage)) {
        sqlite3_bind_text(stmt, index, s->c_str(), -1, SQLITE_TRANSIENT);
    } else if (auto b = std::get_if<Bytes>(&value.storage)) {
        if (b->empty())
            sqlite3_bind_zeroblob(stmt, index, 0);
        else
            sqlite3_bind_blob(stmt, index, b->data(), int(b->size()), SQLITE_TRANSIENT);
    } else if (auto i = std::get_if<std::int64_t>(&value.storage)) {
        // Identifiers are 64-bit: always bound at full width.
        sqlite3_bind_int64(stmt, index, *i);
    } else if (auto d = std::get_if<double>(&value.storage)) {
        sqlite3_bind_double(stmt, index, *d);
    }
    // Booleans, dates, lists and dictionaries stay unbound.
}

} // namespace

Cursor::Cursor(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

Cursor::~Cursor() {
    finalize();
}

void Cursor::finalize() {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    firstStepTaken_ = false;
    ++generation_;
}

void Cursor::execute(const std::string& sql, const SqlParams& params) {
    finalize();
    sqlite3* db = connection_->handle();
    sqlite3_stmt* stmt = nullptr;
    int result = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (auto error = checkSQLiteResult(db, result)) {
        if (stmt) sqlite3_finalize(stmt);
        throw *error;
    }
    if (!stmt) return; // an empty statement (only blanks or a comment): nothing to run
    for (std::size_t i = 0; i < params.size(); ++i)
        bindValue(stmt, int(i) + 1, params[i]);
    stmt_ = stmt;
    result = sqlite3_step(stmt_);
    if (result == SQLITE_DONE) {
        finalize();
    } else if (result == SQLITE_ROW) {
        firstStepTaken_ = true;
    } else {
        auto error = checkSQLiteResult(db, result);
        finalize();
        throw error.value_or(DatabaseError("unknown error"));
    }
}

std::optional<Row> Cursor::next() {
    if (!stmt_) return std::nullopt;
    if (firstStepTaken_) {
        firstStepTaken_ = false;
        return Row(shared_from_this());
    }
    int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return Row(shared_from_this());
    if (result == SQLITE_DONE) {
        finalize();
        return std::nullopt;
    }
    auto error = checkSQLiteResult(connection_->handle(), result);
    finalize();
    throw error.value_or(DatabaseError("unknown error"));
}

std::optional<ValueList> Cursor::fetchArray() {
    auto row = next();
    if (!row) return std::nullopt;
    return row->array();
}

std::vector<ValueList> Cursor::fetchall() {
    std::vector<ValueList> rows;
    while (auto row = next())
        rows.push_back(row->array());
    return rows;
}

void Cursor::executescript(const std::string& sql) {
    sqlite3* db = connection_->handle();
    int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    checkSQLiteResult(db, result);
}

} // namespace orvella
