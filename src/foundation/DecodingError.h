#pragma once
// A record read from JSON or a property list did not have the shape it must have.

#include <stdexcept>
#include <string>

namespace orvella {

class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace orvella
