#pragma once
// A satellite's visible passes over the next 14 days, one row per pass; a row opens the pass's page.
// The search runs on a worker queue and its result is shown on the main queue.

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "astro/SatelliteAppearance.h"
#include "sky/MovingObject.h"
#include "sky/ObjectScreens.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class SightingsViewController : public ui::ViewController,
                                public Screen,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    explicit SightingsViewController(MovingObjectPtr object);

    const MovingObjectPtr& object() const { return object_; }
    const std::vector<SatelliteAppearance>& appearances() const { return appearances_; }
    bool isSearching() const { return searching_; }
    ui::TableView* tableView() const { return tableView_; }

    // Shows these passes (the search's result).
    void setAppearances(std::vector<SatelliteAppearance> appearances);

    // The passes of the satellite seen from the current location between start and start + 14 days
    // whose highest point is at least 20 degrees up.
    static std::vector<SatelliteAppearance> searchPasses(MovingObject& satellite, double start);
    // "<start>-<end>, <highest altitude>, <magnitude>m"; the altitude in whole degrees.
    static std::string rowSubtitle(const SatelliteAppearance& pass);
    // The row's picture: "star-circle-gold" above 60 degrees, "star-circle-silver" above 30, else
    // "empty-24x24".
    static std::string iconName(double maxElevation);
    static QImage icon(const std::string& name);

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    MovingObjectPtr object_;
    std::vector<SatelliteAppearance> appearances_;
    bool searching_ = false;
    ui::TableView* tableView_ = nullptr;
};

} // namespace orvella
