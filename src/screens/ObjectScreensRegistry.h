#pragma once
// Registers every details screen with the object model, so that each kind of sky object opens its own
// page, and the pages that the generic details screen's rows open (including the sightings list and the
// moon-phase calendar). Called once at start-up, before any object is asked for its screen.

namespace orvella {

void registerObjectScreens();

} // namespace orvella
