#pragma once
// Opening an object's details page and finding its rows as a user does, for the screens' and the window
// run's tests (header only: it needs the screens module, which not every test executable links).

#include <cmath>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Vec.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "sky/Star.h"
#include "ui/kit/TableView.h"

namespace orvella::test {

// A page's "hh h mm m ss.s s  ±dd° mm' ss.s"" back to a unit vector (a failure when the text is none).
inline Vec3d parseRaDec(const std::string& text) {
    static const std::regex pattern(R"((\d+)h (\d+)m ([\d.]+)s\s+([+-])(\d+)° (\d+)' ([\d.]+)\")");
    std::smatch m;
    if (!std::regex_search(text, m, pattern)) {
        ADD_FAILURE() << "not a right ascension and declination: " << text;
        return Vec3d();
    }
    const double ra = (std::stod(m[1]) + std::stod(m[2]) / 60 + std::stod(m[3]) / 3600) * 15 * M_PI / 180;
    const double dec = (m[4] == "-" ? -1 : 1) *
                       (std::stod(m[5]) + std::stod(m[6]) / 60 + std::stod(m[7]) / 3600) * M_PI / 180;
    return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

// The angle between two directions, in arcseconds.
inline double arcsecondsBetween(const Vec3d& a, const Vec3d& b) {
    return std::atan2(a.cross(b).length(), a.dot(b)) * 180 / M_PI * 3600;
}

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
