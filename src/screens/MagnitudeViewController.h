#pragma once
// Brightness of a sky object: a child panel (apparent and absolute magnitude, illuminated fraction, B-V
// colour index, a comet's slope factor), and the page the details screen opens for a moving object (the
// rows of its brightness model, the limiting magnitude at its place in the sky, how far it is above that
// limit, its B-V index and its angular diameter).

#include <memory>

#include "screens/ObjectDetailsTable.h"
#include "screens/PanelViewController.h"
#include "sky/CelestialObject.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class MagnitudeViewController : public PanelViewController {
public:
    ui::Label* titleLabel = nullptr;
    ui::Label* apparentMagnitudeValue = nullptr;
    ui::Label* absoluteMagnitudeValue = nullptr;
    ui::Label* bvColorValue = nullptr;
    ui::Label* slopeFactorValue = nullptr;
    ui::Label* illuminatedFractionValue = nullptr;
    QWidget* bvColorRow = nullptr;
    QWidget* slopeFactorRow = nullptr;
    QWidget* illuminatedFractionRow = nullptr;

    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

class MagnitudeDetailsViewController : public ui::ViewController {
public:
    MovingObjectPtr object;

    ObjectDetailsTable& delegate() { return delegate_; }
    ui::TableView* tableView() const { return tableView_; }
    // Fills the table at the sky view's date.
    void rebuild();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    ObjectDetailsTable delegate_;
    ui::TableView* tableView_ = nullptr;
};

} // namespace orvella
