#pragma once
// When an object rises, culminates and sets on the sky view's calendar day (the device's time zone): a
// child panel of three times, and the page the details screen's visibility row opens, with the dates and
// a chart of the object's altitude over 24 hours.

#include <memory>
#include <vector>

#include "screens/ObjectDetailsTable.h"
#include "screens/PanelViewController.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class ChartView;

// The calendar day holding the Julian date t in the device's time zone: its start and the start of the
// next day, as Julian dates.
std::pair<double, double> calendarDayAround(double t);

class RiseSetViewController : public PanelViewController {
public:
    ui::Label* riseLabel = nullptr;
    ui::Label* transitLabel = nullptr;
    ui::Label* setLabel = nullptr;

    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

class RiseSetDetailsViewController : public ui::ViewController {
public:
    MovingObjectPtr object;

    ObjectDetailsTable& delegate() { return delegate_; }
    ChartView* chartView() const { return chartView_; }
    ui::TableView* tableView() const { return tableView_; }

    virtual void updateTable();
    virtual void updateChart();

    // The chart's first sample: noon of the sky date's day, or the noon before when t is in the morning.
    static double chartStart(double t);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    ObjectDetailsTable delegate_;
    ui::TableView* tableView_ = nullptr;
    ChartView* chartView_ = nullptr;
};

} // namespace orvella
