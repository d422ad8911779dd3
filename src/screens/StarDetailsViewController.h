#pragma once
// The details page of a star: its rendered picture, names, general information (description, spectral
// class, B-V colour, temperature, radius, angular diameter), its place on a Hertzsprung-Russell diagram
// and the magnitude, rise/transit/set and coordinates panels.

#include <memory>

#include "screens/DetailsPageViewController.h"
#include "sky/Star.h"
#include "ui/kit/View.h"

namespace orvella {

class CoordinatesViewController;
class MagnitudeViewController;
class RiseSetViewController;

// The diagram picture with a star's marker and name. The picture spans B-V -0.33 (left) to +2.25
// (right) and absolute magnitude -10 (top) to +19.33 (bottom).
class HertzsprungRussellDiagramView : public ui::View {
public:
    HertzsprungRussellDiagramView();

    // Where the marker sits as multipliers of the picture's centre (1 the middle, 2 the right or bottom
    // edge), each held within 0.001 .. 2; not shown when either value is not a number.
    struct Marker {
        double mx = 0, my = 0;
        bool shown = false;
    };
    static Marker markerFor(double bv, double absoluteMagnitude);
    // -2.5 log10(L / 1063.78) for the brightness L seen from one light-year; not a number when the
    // star's distance is not meaningful.
    static double absoluteMagnitudeOf(const Star& star);

    void setStar(const Star& star);
    const Marker& marker() const { return marker_; }
    const std::string& name() const { return name_; }
    // The picture's rectangle in the view and the marker's centre in it (pixels).
    QRectF pictureRect() const;
    QPointF markerCenter() const;
    void localize();

    QSize sizeHint() const override { return QSize(320, 300); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    Marker marker_;
    std::string name_;
    std::string verticalCaption_, horizontalCaption_;
};

class StarDetailsViewController : public DetailsPageViewController {
public:
    StarPtr star;

    ui::Label* descriptionValue = nullptr;
    ui::Label* spectralClassValue = nullptr;
    ui::Label* bvColorValue = nullptr;
    ui::Label* surfaceTemperatureValue = nullptr;
    ui::Label* radiusValue = nullptr;
    ui::Label* angularDiameterValue = nullptr;
    HertzsprungRussellDiagramView* hrDiagram = nullptr;
    std::shared_ptr<MagnitudeViewController> magnitudeController;
    std::shared_ptr<RiseSetViewController> riseSetController;
    std::shared_ptr<CoordinatesViewController> coordinatesController;

    static void registerWithObjectModel();

    void localize() override;
    void update() override;
    std::optional<std::string> encyclopediaLink() const override;

    // The radius row: the radius in the user's units and in solar radii on two lines, or "?".
    static std::string radiusText(const Star& star);
    // The angle a sphere of radius r spans at distance d: 2 asin(r / d); pi when the viewer is inside.
    static double angularDiameter(double r, double d);

protected:
    void buildContent() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
