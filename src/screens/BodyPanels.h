#pragma once
// Three small panels about a moving object, for screens that show its facts in fixed rows rather than
// table rows: its size, flattening, angular diameter and mass; its rotation; its discovery. The embedder
// sets `object` before the panel's view is shown.

#include <memory>

#include "screens/PanelLayout.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class PropertiesViewController : public ui::ViewController {
public:
    MovingObjectPtr object;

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

    void localize();
    virtual void update();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

class RotationViewController : public ui::ViewController {
public:
    MovingObjectPtr object;

    ui::Label* sideralDayValue = nullptr;
    ui::Label* axialTiltValue = nullptr;

    void localize();
    virtual void update();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

class DiscoveryViewController : public ui::ViewController {
public:
    MovingObjectPtr object;

    ui::Label* titleLabel = nullptr;
    ui::Label* discovererLabel = nullptr;
    ui::Label* discoveryDateLabel = nullptr;

    // Fills the labels, or hides the whole panel when the object has no discovery date.
    void update();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

} // namespace orvella
