#pragma once
// One prepared statement on a connection, executed with bound parameters and stepped row by row.
// Executing steps once: a statement without rows is complete then, and a query's first row waits for
// the first next(). A cursor and its rows are used by one thread at a time.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Connection.h"
#include "catalog/Row.h"

struct sqlite3_stmt;

namespace orvella {

class Cursor : public std::enable_shared_from_this<Cursor> {
public:
    explicit Cursor(std::shared_ptr<Connection> connection);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Prepares, binds and steps once. Raises DatabaseError when the statement cannot be prepared or its
    // first step fails; rows made from an earlier statement become invalid.
    void execute(const std::string& sql, const SqlParams& params = {});

    // The next row, or nothing at the end. A step that fails finalises the statement and raises
    // DatabaseError: an error is never taken for the end of the rows.
    std::optional<Row> next();
    std::optional<Row> step() { return next(); }
    std::optional<Row> fetchone() { return next(); }
    std::optional<ValueList> fetchArray();
    std::vector<ValueList> fetchall();

    void executescript(const std::string& sql);

    const std::shared_ptr<Connection>& connection() const { return connection_; }

    // Iteration over the remaining rows; a second iteration continues where the first stopped.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row*;
        using reference = const Row&;

        iterator() = default;
        explicit iterator(Cursor* cursor) : cursor_(cursor) { advance(); }
        const Row& operator*() const { return *row_; }
        const Row* operator->() const { return &*row_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        bool operator==(const iterator& o) const { return !row_ && !o.row_; }

    private:
        void advance() {
            row_ = cursor_ ? cursor_->next() : std::nullopt;
            if (!row_) cursor_ = nullptr;
        }
        Cursor* cursor_ = nullptr;
        std::optional<Row> row_;
    };
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    friend class Row;
    void finalize();

    std::shared_ptr<Connection> connection_;
    sqlite3_stmt* stmt_ = nullptr;
    bool firstStepTaken_ = false;
    // Changes whenever the held statement is finalised, so rows of an old statement read nothing.
    std::uint64_t generation_ = 1;
};

} // namespace orvella
