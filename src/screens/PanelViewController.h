#pragma once
// The small information panels that the details pages embed (coordinates, rise/transit/set, brightness):
// an object, a column of caption-and-value rows made when the view loads, the captions written in the
// current language and the values refreshed on every appearance. The embedding page sets `object`, shows
// the panel's view in its column and calls update() when it refreshes; a panel has no timer of its own.

#include <memory>

#include "screens/PanelLayout.h"
#include "sky/CelestialObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class PanelViewController : public ui::ViewController {
public:
    std::shared_ptr<CelestialObject> object;

    // Writes the captions in the current language.
    virtual void localize();
    // Recomputes and writes the values.
    virtual void update() {}

protected:
    // Appends the panel's rows while its view loads.
    virtual void addRows(PanelLayout& layout) = 0;
    void loadView() override;
    // Localises, then updates.
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

} // namespace orvella
