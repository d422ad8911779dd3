#pragma once
// What the catalogue screens share: how they reach the sky view (replaceable in tests), the list row of a
// sky object, the catalogue icons, and the order keys that must never make a sort misbehave.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "app/Bookmark.h"
#include "sky/CelestialObject.h"

namespace orvella {

namespace ui {
class TableView;
class TableCell;
class ActivityIndicator;
class SearchBar;
} // namespace ui

// The sky view as the catalogue uses it. Each operation defaults to the shared SkyViewController.
struct CatalogSky {
    // Selects the object and turns the view to it.
    std::function<void(const CelestialObjectPtr&)> selectAndLookAt;
    // The current view as a bookmark record.
    std::function<Bookmark()> makeBookmark;
    // Restores the view of the record, brings every moving object to the restored time and, in the 3D
    // mode, places the camera relative to the pivot.
    std::function<void(const Bookmark&)> applyBookmark;

    static CatalogSky& shared();
    // Back to the shared SkyViewController.
    static void reset();
};

// The standard row of a sky object: its texts, thumbnail and enabled state, with the detail button.
ui::TableCell* objectCell(CelestialObject& object, ui::TableView& table);

// The catalogue icon of that name ("stars", "bookmark", "iss", ...) from the resources' "catalog" images;
// a null image when there is none.
QImage catalogIcon(const std::string& name);

// a before b when a's key is smaller; a key that is not a number sorts after every number, so the order
// is a strict weak order whatever the keys hold.
bool keyLess(double a, double b);

// The search bar and activity indicator row that heads the searchable lists.
struct SearchHeader {
    QWidget* view = nullptr;
    ui::SearchBar* searchBar = nullptr;
    ui::ActivityIndicator* activityIndicator = nullptr;
};
SearchHeader makeSearchHeader(QWidget* parent);

} // namespace orvella
