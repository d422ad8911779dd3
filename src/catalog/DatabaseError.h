#pragma once
// The error raised by the SQLite layer: a statement that cannot be prepared or a step that fails.

#include <stdexcept>
#include <string>

namespace orvella {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(std::string message) : std::runtime_error(message), text(std::move(message)) {}

    int code = 1;
    // SQLite's message for the connection.
    std::string text;
};

} // namespace orvella
