#pragma once
// Adding an event to the user's calendar from a screen: access is asked for, the event is made and
// saved on the calendar store's queue, and a refused access or a failed save is told to the user on the
// main queue.

#include <functional>
#include <memory>
#include <optional>

#include "platform/CalendarStore.h"
#include "ui/kit/ViewController.h"

namespace orvella {

// `makeEvent` runs on the store's queue once access is granted (it must touch no view); nothing made
// means nothing is saved. A failed save is also logged by the store.
void addCalendarEvent(std::function<std::optional<CalendarEvent>()> makeEvent,
                      std::weak_ptr<ui::ViewController> screen);

} // namespace orvella
