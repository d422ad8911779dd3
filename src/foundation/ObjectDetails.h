#pragma once
// The rows of an object's details table: plain records that the orbit and magnitude models fill and
// the details screens show.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvella {

struct ObjectDetailsDelegate {
    // One row. A disclosure mark is shown only when onSelection is set.
    struct Entry {
        std::string title;
        std::optional<std::string> subTitle; // shown under the title; none leaves the line empty
        std::optional<std::string> image;    // name of a picture
        std::function<void()> onSelection;   // run when the row is tapped
    };

    // One section of the table, its entries shown in order.
    struct Section {
        std::optional<std::string> title;
        std::vector<Entry> entries;
    };
};

} // namespace orvella
