#pragma once
// The common base of the event records that the predictions fill (a satellite pass, a lunar eclipse).
// The notification layer builds its alerts on these records; here it is only the plain base.

namespace orvella {

class AlertBase {
public:
    AlertBase() = default;
    virtual ~AlertBase() = default;
    AlertBase(const AlertBase&) = default;
    AlertBase& operator=(const AlertBase&) = default;
};

} // namespace orvella
