#pragma once
// Three small panels about a moving object, for screens that show its facts in fixed rows rather than
// table rows: its size, flattening, angular diameter and mass; its rotation; its discovery. The embedder
// sets `object` before the panel's view is shown.

#include <memory>

#include "screens/PanelViewController.h"
#include "sky/MovingObject.h"

namespace orvella {

class PropertiesViewController : public MovingObjectPanelViewController {
public:
    ui::Label* meanRadiusValue = nullptr;
    ui::Label* equatorialRadiusValue = nullptr;
    ui::Label* polarRadiusValue = nullptr;
    ui::Label* dimensionsValue = nullptr;
    ui::Label* angularDiameterValue = nullptr;
    ui::Label* massValue = nullptr;
    ui::Label* flatteningValue = nullptr;
    QWidget* meanRadiusRow = nullptr;
    QWidget* equatorialRadiusRow = nullptr;
    QWidget* polarRadiusRow = nullptr;
    QWidget* dimensionsRow = nullptr;
    QWidget* massRow = nullptr;
    QWidget* flatteningRow = nullptr;

    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

class RotationViewController : public MovingObjectPanelViewController {
public:
    ui::Label* sideralDayValue = nullptr;
    ui::Label* axialTiltValue = nullptr;

    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

class DiscoveryViewController : public MovingObjectPanelViewController {
public:
    ui::Label* titleLabel = nullptr;
    ui::Label* discovererLabel = nullptr;
    ui::Label* discoveryDateLabel = nullptr;

    using PanelViewControllerBase::update;
    // Fills the labels, or hides the whole panel when the object has no discovery date.
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

} // namespace orvella
