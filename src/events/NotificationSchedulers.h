#pragma once
// The registry of the schedulers the application runs, in the order the update pass walks them and the
// settings list them.

#include <vector>

#include "events/NotificationScheduler.h"

namespace orvella {

// The members: after start-up the space-station scheduler, then the sky report, moon phases, meteor
// showers, seasons, lunar and solar eclipses and planetary events, and a debug scheduler last when one
// was given. Before start-up the space-station scheduler is not yet among them.
std::vector<NotificationScheduler*> notificationSchedulers();

// Completes the registry (once: the debug scheduler, when given, goes last, the space-station scheduler
// first) and starts every member in order.
void startNotificationSchedulers(NotificationScheduler* debugScheduler = nullptr);

// Appends a scheduler to the registry (once) and, when the registry has already started, starts it: the
// debug scheduler joins when the remote debug switch's answer arrives, whenever that is.
void addNotificationScheduler(NotificationScheduler* scheduler);

// Puts the registry back as it is before start-up: the seven built-in members, not completed (tests).
void resetNotificationSchedulers();

} // namespace orvella
