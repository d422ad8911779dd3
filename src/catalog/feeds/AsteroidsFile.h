#pragma once
// The root of a moving-object file: "version" and the optional lists "objects" and "satellites" of
// moving-object records. The records stay JSON values here; the object model decodes them.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace orvella {

// A file or record that cannot be decoded, or from which no objects can be made.
class FeedDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AsteroidsFile {
    std::int64_t version = 0;
    std::optional<ValueList> objects;
    std::optional<ValueList> satellites;

    // Throws FeedDecodingError when the bytes are not a JSON object, "version" is missing or not a whole
    // number, or a present list is not a list of objects.
    static AsteroidsFile decode(std::string_view bytes);
};

} // namespace orvella
