#pragma once
// The root of a moving-object file: "version" and the optional lists "objects" and "satellites" of
// moving-object records. The records stay JSON values here; the object model decodes them.

#include <cstddef>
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

// The most a moving-object file may hold, far beyond any real feed (the largest holds tens of thousands of
// records in a few megabytes): a larger file is refused before it is parsed.
inline constexpr std::size_t kMaxFeedJsonBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxFeedRecords = 200000;

struct AsteroidsFile {
    std::int64_t version = 0;
    std::optional<ValueList> objects;
    std::optional<ValueList> satellites;

    // Throws FeedDecodingError when the bytes are not a JSON object, "version" is missing or not a whole
    // number, or a present list is not a list of objects; also, before parsing, when the bytes pass
    // kMaxFeedJsonBytes or the lists hold more than kMaxFeedRecords records together.
    static AsteroidsFile decode(std::string_view bytes);
};

} // namespace orvella
