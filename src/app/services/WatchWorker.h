#pragma once
// Keeps a companion watch app supplied with today's sunrise, solar transit and sunset at the observer's
// place: at start-up, on every activation of the application and whenever the watch link changes.

#include <map>
#include <string>

#include "astro/Location.h"
#include "foundation/Value.h"
#include "platform/NotificationCenter.h"
#include "platform/WatchSession.h"
#include "sky/CelestialObject.h"

namespace orvella {

class WatchWorker {
public:
    static WatchWorker& shared();
    // Works with the given session (the shared one when none is given).
    explicit WatchWorker(WatchSession* session = nullptr);

    // Start-up: hears the session's activation, activates it and resends on every activation of the
    // application.
    void setup();

    // Sends today's times when the watch can take them; true when a context was handed over.
    bool sendData();
    bool sendDataAt(Date now);

    // "sunrise", "suntransit" and "sunset" of the local calendar day holding `now`; a time the Sun does
    // not have that day (polar day or night) leaves its key out.
    static std::map<std::string, Date> sunTimes(CelestialObject& sun, const Location& location, Date now);

private:
    WatchSession& session();
    WatchSession* session_;
    ObserverToken activeObserver_;
};

} // namespace orvella
