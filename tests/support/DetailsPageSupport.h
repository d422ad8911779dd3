#pragma once
// Opening an object's details page and finding its rows as a user does, for the screens' and the window
// run's tests (header only: it needs the screens module, which not every test executable links).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/ObjectDetailsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "sky/Star.h"
#include "ui/kit/TableView.h"

namespace orvella::test {

// The catalogue star the search finds under exactly that name.
inline StarPtr starNamed(const std::string& name) {
    StarPtr found;
    for (const auto& star : Star::searchWithString(name))
        if (star->name() == name) found = star;
    return found;
}

// The star's details page as its object hands it out, 380 x 1100 points and shown.
inline std::shared_ptr<StarDetailsViewController> openStarPage(const StarPtr& star) {
    auto page = std::dynamic_pointer_cast<StarDetailsViewController>(star->detailsViewController());
    if (!page) return nullptr;
    page->view()->resize(380, 1100);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    return page;
}

// The row of the details table titled `title` (the last one when several are).
inline std::optional<ui::IndexPath> rowTitled(ObjectDetailsViewController& page, const std::string& title) {
    const auto& sections = page.delegate().sections;
    std::optional<ui::IndexPath> row;
    for (int s = 0; s < int(sections.size()); ++s)
        for (int r = 0; r < int(sections[s].entries.size()); ++r)
            if (sections[s].entries[r].title == title) row = ui::IndexPath{s, r};
    return row;
}

// The names of a list's objects, in its order.
template <typename Objects> std::vector<std::string> namesOf(const Objects& objects) {
    std::vector<std::string> names;
    for (const auto& object : objects)
        names.push_back(object->name());
    return names;
}

} // namespace orvella::test
