#pragma once
// The page the details screen's first orbit row opens: the orbit's elements at the sky view's date and
// the object's orbital speed, refreshed every second while shown.

#include <memory>

#include "screens/ObjectDetailsTable.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class Timer;

class OrbitDetailsViewController : public ui::ViewController {
public:
    MovingObjectPtr object;
    ~OrbitDetailsViewController() override;

    ObjectDetailsTable& delegate() { return delegate_; }
    ui::TableView* tableView() const { return tableView_; }
    const std::shared_ptr<Timer>& timer() const { return timer_; }
    virtual void update();

    // The orbit the views describe: the object's mean orbit when it has one, else its exact orbit.
    static const Orbit* describedOrbit(const MovingObject& object, std::shared_ptr<Orbit>& keepAlive);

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
