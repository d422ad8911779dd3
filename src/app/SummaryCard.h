#pragma once
// The summary card over the sky as the sky view controller drives it when the selection changes. The
// widget (SummaryBoxViewController) implements it; tests use a plain recorder.

#include "sky/CelestialObject.h"

namespace orvella {

class SummaryCard {
public:
    virtual ~SummaryCard() = default;

    virtual CelestialObjectPtr object() const = 0;
    virtual void setObject(CelestialObjectPtr object) = 0;
    // Refreshes the texts and picture of the object.
    virtual void update() = 0;
    virtual bool isHidden() const = 0;
    // Unhides the card and fades it in over 0.25 s.
    virtual void fadeIn() = 0;
    // Fades the card out over 0.25 s; at the end it is hidden and its object cleared.
    virtual void fadeOut() = 0;
};

} // namespace orvella
