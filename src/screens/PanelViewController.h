#pragma once
// The small information panels that the details pages embed (coordinates, rise/transit/set, brightness,
// a body's properties, rotation, discovery and orbit):
// an object, a column of caption-and-value rows made when the view loads, the captions written in the
// current language and the values refreshed on every appearance. The embedding page sets `object`, shows
// the panel's view in its column and, when it refreshes, hands the panel the date and the observer it read
// for that refresh; a panel has no timer of its own.

#include <memory>

#include "astro/Location.h"
#include "screens/PanelLayout.h"
#include "sky/CelestialObject.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

// The layout and the refresh of a panel, whatever kind of object it shows.
class PanelViewControllerBase : public ui::ViewController {
public:
    // Writes the captions in the current language.
    virtual void localize();
    // Recomputes and writes the values for the observer at that place (none when there is no location)
    // and Julian date.
    virtual void update(double t, const std::shared_ptr<Location>& location) = 0;
    // Reads the sky view's date and the current location once and updates with them.
    void update();

protected:
    // Appends the panel's rows while its view loads.
    virtual void addRows(PanelLayout& layout) = 0;
    void loadView() override;
    // Localises, then updates.
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

// A panel showing an object of that kind.
template <typename Object> class PanelOf : public PanelViewControllerBase {
public:
    std::shared_ptr<Object> object;
};

// The panels of the details pages, for any sky object.
using PanelViewController = PanelOf<CelestialObject>;
// The panels about a body of the solar system or a satellite.
using MovingObjectPanelViewController = PanelOf<MovingObject>;

} // namespace orvella
