/*
 * Asks the current calendar store for access to events. Once access is granted, it calls makeEvent
 * and saves the event it returns. A refused access and a failed save are both reported as alerts
 * on the screen, posted through runOnMain. The screen is held weakly, so an alert is skipped once
 * the screen is gone.
 */
#include "screens/CalendarReminder.h"

#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "ui/ViewHelpers.h"

namespace orvella {

void addCalendarEvent(std::function<std::optional<CalendarEvent>()> makeEvent,
                      std::weak_ptr<ui::ViewController> screen) {
    auto store = CalendarStore::current();
    // With no current store, nothing is asked and nothing is shown.
    if (!store) return;
    std::weak_ptr<CalendarStore> weakStore = store;
    store->requestAccessToEvents([weakStore, makeEvent = std::move(makeEvent), screen](bool granted,
                                                                                       const std::string&) {
        if (!granted) {
            runOnMain([screen] {
                if (auto shown = screen.lock())
                    presentAlertWithMessage(*shown, localizedString("Calendar access was refused"));
            });
            return;
        }
        // The callback holds the store only weakly: if it is released before access is answered,
        // nothing is saved.
        auto store = weakStore.lock();
        if (!store || !makeEvent) return;
        if (auto event = makeEvent()) {
            std::string error;
            if (store->save(*event, &error)) return;
            runOnMain([screen, error] {
                if (auto shown = screen.lock())
                    presentAlertWithMessage(*shown,
                                            localizedString("The event could not be added to the calendar") +
                                                ": " + error + ".");
            });
        }
    });
}

} // namespace orvella
