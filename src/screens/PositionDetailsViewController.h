#pragma once
// The page the details screen's position row opens: the object's direction in equatorial, horizontal,
// ecliptic and galactic coordinates and its distance, for the observer at the sky's moment (the clock's
// while the sky runs at now), refreshed every second while shown.

#include <memory>
#include <vector>

#include "screens/ObjectDetailsTable.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class Location;
class Timer;

class PositionDetailsViewController : public ui::ViewController {
public:
    MovingObjectPtr object;
    ~PositionDetailsViewController() override;

    ObjectDetailsTable& delegate() { return delegate_; }
    const std::shared_ptr<Timer>& timer() const { return timer_; }
    virtual void update();

    // The five rows for a direction d (light-years, J2000 equatorial) seen by the observer at t.
    static std::vector<ObjectDetailsDelegate::Entry> rows(const Vec3d& d, const Location& location, double t);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    ObjectDetailsTable delegate_;
    ui::TableView* tableView_ = nullptr;
    std::shared_ptr<Timer> timer_;
};

} // namespace orvella
