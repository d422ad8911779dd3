#pragma once
// The sky's time as the time panel and the info bar drive it: the displayed Julian date, the lock on
// the clock ("now") and the running speed in days of sky time per real second. The sky view answers
// it; a plain value serves tests and runs without a sky view.

#include "foundation/Time.h"

namespace orvella {

class SkyClock {
public:
    virtual ~SkyClock() = default;
    virtual double julianDate() const = 0;
    virtual void setJulianDate(double julianDate) = 0;
    virtual bool nowFlag() const = 0;
    virtual void setNowFlag(bool now) = 0;
    virtual double deltaTimePerSecond() const = 0;
    virtual void setDeltaTimePerSecond(double daysPerSecond) = 0;
};

class PlainSkyClock : public SkyClock {
public:
    double julianDate() const override { return now_ ? julianDateNow() : julianDate_; }
    void setJulianDate(double julianDate) override { julianDate_ = julianDate; }
    bool nowFlag() const override { return now_; }
    void setNowFlag(bool now) override {
        if (now_ && !now) julianDate_ = julianDateNow();
        now_ = now;
    }
    double deltaTimePerSecond() const override { return speed_; }
    void setDeltaTimePerSecond(double daysPerSecond) override { speed_ = daysPerSecond; }

private:
    double julianDate_ = julianDateNow();
    bool now_ = true;
    double speed_ = 0;
};

} // namespace orvella
