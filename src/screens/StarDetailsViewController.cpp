/*
 * Fills a star's details page: text rows for description, spectral class, colour, temperature,
 * radius and angular diameter, three embedded panels, and a Hertzsprung–Russell diagram view. The
 * diagram maps the star's B-V colour and absolute magnitude onto a background picture and marks
 * that spot, hiding itself when either value is missing. localize writes the static text. update
 * recomputes the angular diameter for the current observer and refreshes the magnitude and
 * coordinates panels. A factory registered under "star" builds this page only for objects that are
 * stars.
 */
#include "screens/StarDetailsViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"
#include "platform/Styles.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DetailsFormatting.h"
#include "screens/MagnitudeViewController.h"
#include "screens/RiseSetViewController.h"
#include "sky/SkyViewState.h"
#include "ui/QtConversion.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

// The square of ten parsecs in light-years: the brightness at one light-year over this is the
// brightness at ten parsecs.
constexpr double kTenParsecsSquared = 1063.7797628258138;

// These set the linear scale of the diagram picture: horizontally B-V from kBvLeft across kBvSpan,
// vertically absolute magnitude from kMagnitudeTop down across kMagnitudeSpan.
constexpr double kBvLeft = -0.33, kBvSpan = 2.58;
constexpr double kMagnitudeTop = -10, kMagnitudeSpan = 29.33;

} // namespace

// ---- the diagram ----

HertzsprungRussellDiagramView::HertzsprungRussellDiagramView() {
    picture_ = ui::imageNamed("hrDiagram");
    setMinimumSize(280, 260);
    localize();
}

HertzsprungRussellDiagramView::Marker HertzsprungRussellDiagramView::markerFor(double bv,
                                                                               double absoluteMagnitude) {
    Marker marker;
    // mx and my run from 0 to 2 across the picture, 1 being the centre. Example: B-V 0.96 gives
    // (0.96 + 0.33) * 2 / 2.58 = 1.0, the horizontal centre; absolute magnitude 4.665 gives 2 *
    // 14.665 / 29.33 = 1.0, the vertical centre.
    float mx = float((bv - kBvLeft) * 2) / float(kBvSpan);
    float my = float(2 * (absoluteMagnitude - kMagnitudeTop)) / float(kMagnitudeSpan);
    // A NaN input, such as the magnitude of a star without a meaningful distance, hides the
    // marker.
    marker.shown = !std::isnan(mx) && !std::isnan(my);
    if (!marker.shown) return marker;
    // Values outside the picture are pinned to its edges: 0.001 at the left or top, 2 at the right
    // or bottom.
    auto held = [](float m) { return m <= 0.001f ? 0.001 : (m > 2.0f ? 2.0 : double(m)); };
    marker.mx = held(mx);
    marker.my = held(my);
    return marker;
}

double HertzsprungRussellDiagramView::absoluteMagnitudeOf(const Star& star) {
    if (!star._distanceIsMeaningful()) return std::numeric_limits<double>::quiet_NaN();
    // Dividing the brightness at one light-year by kTenParsecsSquared gives the brightness at ten
    // parsecs. A ratio of 1 gives magnitude 0, and a ratio of 100 gives -5.
    return -2.5 * std::log10(star.luminosityAt1LightYear() / kTenParsecsSquared);
}

void HertzsprungRussellDiagramView::setStar(const Star& star) {
    marker_ = markerFor(star._bv(), absoluteMagnitudeOf(star));
    name_ = star.name();
    // A star that cannot be placed hides the whole diagram, not just the marker.
    setVisible(marker_.shown);
    QWidget::update();
}

void HertzsprungRussellDiagramView::localize() {
    verticalCaption_ = localizedString("Absolute Magnitude");
    horizontalCaption_ = localizedString("B-V Color");
    QWidget::update();
}

QRectF HertzsprungRussellDiagramView::pictureRect() const {
    // Room for the vertical caption on the left and the horizontal one below.
    return QRectF(22, 4, std::max(0, width() - 30), std::max(0, height() - 26));
}

QPointF HertzsprungRussellDiagramView::markerCenter() const {
    QRectF r = pictureRect();
    // mx and my span 0 to 2, so half the width and height times them covers the full picture.
    return QPointF(r.left() + r.width() / 2 * marker_.mx, r.top() + r.height() / 2 * marker_.my);
}

void HertzsprungRussellDiagramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF r = pictureRect();
    // Falls back to a dark fill when the picture cannot be loaded.
    if (!picture_.isNull())
        painter.drawImage(r, ui::shownImage(picture_));
    else
        painter.fillRect(r, ui::shownColor(QColor(10, 10, 20)));
    QColor accent = ui::shownColor(toQColor(StyleColors::primaryBrightFixed()));
    painter.setPen(accent);
    painter.drawRect(r);

    QFont caption("Helvetica", 10);
    painter.setFont(caption);
    painter.drawText(QRectF(r.left(), r.bottom() + 4, r.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(horizontalCaption_));
    painter.save();
    painter.translate(r.left() - 6, r.center().y());
    painter.rotate(-90); // reads upwards
    painter.drawText(QRectF(-r.height() / 2, -14, r.height(), 14), Qt::AlignCenter,
                     QString::fromStdString(verticalCaption_));
    painter.restore();

    if (!marker_.shown) return;
    QPointF c = markerCenter();
    painter.setPen(QPen(ui::shownColor(QColor(Qt::white)), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, 8, 8);
    // Four short ticks outside the ring, with a gap of 5 points from the centre, form crosshairs.
    painter.drawLine(c + QPointF(-12, 0), c + QPointF(-5, 0));
    painter.drawLine(c + QPointF(5, 0), c + QPointF(12, 0));
    painter.drawLine(c + QPointF(0, -12), c + QPointF(0, -5));
    painter.drawLine(c + QPointF(0, 5), c + QPointF(0, 12));
    // The name is centred on the marker, its top 8 points below the marker's top.
    painter.setFont(QFont("Helvetica", 11, QFont::Bold));
    QRectF label(c.x() - 100, (c.y() - 8) + 8, 200, 18);
    // Moves the name up so it never runs below the picture's bottom edge.
    label.moveTop(std::min(label.top(), r.bottom() - 18));
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(name_));
}

// ---- the screen ----

void StarDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("star", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto star = std::dynamic_pointer_cast<Star>(object);
        // Objects that are not stars get no page from this factory.
        if (!star) return nullptr;
        auto screen = std::make_shared<StarDetailsViewController>();
        screen->star = star;
        return screen;
    });
}

std::optional<std::string> StarDetailsViewController::encyclopediaLink() const {
    return star ? star->wikilink() : std::nullopt;
}

void StarDetailsViewController::buildContent() {
    setPictureSize(160, 160);
    descriptionValue = general().addRow("Description").second;
    spectralClassValue = general().addRow("Spectral class").second;
    bvColorValue = general().addRow("B-V Color").second;
    surfaceTemperatureValue = general().addRow("Surface Temperature").second;
    radiusValue = general().addRow("Radius").second;
    angularDiameterValue = general().addRow("Angular diameter").second;
    hrDiagram = new HertzsprungRussellDiagramView;
    addContent(hrDiagram);
}

void StarDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    magnitudeController = embedPanel<MagnitudeViewController>(star);
    riseSetController = embedPanel<RiseSetViewController>(star);
    coordinatesController = embedPanel<CoordinatesViewController>(star);
    // The diagram is placed once here; the star does not change over the page's life.
    if (star) hrDiagram->setStar(*star);
}

void StarDetailsViewController::viewWillAppear(bool animated) {
    DetailsPageViewController::viewWillAppear(animated);
    if (!star) return;
    double t = SkyViewState::currentJulianDate();
    // Renders a 640 by 640 image of the star as seen from the observer at the sky view's current
    // time.
    setPicture(star->renderImage(true, Vec2d(640, 640), details::observerPositionAt(t), Vec3d(0, 0, 1), t));
}

std::string StarDetailsViewController::radiusText(const Star& star) {
    float r = star._radius();
    // "?" covers three cases: no meaningful distance, the float-maximum radius treated as unknown,
    // and a zero, negative or NaN radius. The `!(r > 0)` form also catches NaN.
    if (!star._distanceIsMeaningful() || r == std::numeric_limits<float>::max() || !(r > 0)) return "?";
    NumberFormatter solar = NumberFormatter::withSignificantDigits(3);
    // Gives two lines: the radius as a distance, then in solar radii to three significant digits.
    return DescribeUnits::distance(r, 4) + "\n" + solar.string(r / Star::kSolarRadiusLy).value_or("?") +
           " R\u2609";
}

double StarDetailsViewController::angularDiameter(double r, double d) {
    // NaN for a negative or NaN radius or a non-positive distance. A radius at or beyond the
    // distance is capped at pi. Example: r = 1, d = 100 gives 2 * asin(0.01) ≈ 0.02 rad.
    if (!(r >= 0) || !(d > 0)) return std::numeric_limits<double>::quiet_NaN();
    return 2 * std::asin(std::min(1.0, r / d));
}

void StarDetailsViewController::localize() {
    setTitle(localizedString("Star"));
    if (!star) return;
    titleView()->setText(star->name());
    subTitleView()->setText(star->otherNames().value_or(""));
    descriptionValue->setText(star->basicDescription().value_or(""));
    spectralClassValue->setText(star->spectralClass.value_or(""));
    bvColorValue->setText(details::format("%+0.2f", star->_bv()));
    double kelvin = star->temperature();
    // NaN temperatures show as "?" instead of a formatted number.
    surfaceTemperatureValue->setText(std::isnan(kelvin) ? "?" : temperatureString(kelvin));
    radiusValue->setText(radiusText(*star));
    hrDiagram->localize();
}

void StarDetailsViewController::update() {
    if (!star) return;
    const double t = SkyViewState::upToDateJulianDate();
    auto location = Location::current();
    // Unknown radii (no meaningful distance, the float-maximum value, or zero) become NaN, so the
    // diameter row shows "?".
    double r = star->_distanceIsMeaningful() ? double(star->_radius()) : std::nan("");
    if (r == double(std::numeric_limits<float>::max()) || r == 0) r = std::nan("");
    // Without a location the observer is taken at the origin.
    const Vec3d observer = location ? observerPositionAtTime(*location, t) : Vec3d();
    double d = (star->position() - observer).length();
    double angle = angularDiameter(r, d);
    angularDiameterValue->setText(std::isnan(angle) ? "?" : angleString(angle, 4).value_or("?"));
    // The panels are refreshed with the same time and location as the diameter row.
    if (magnitudeController) magnitudeController->update(t, location);
    if (coordinatesController) coordinatesController->update(t, location);
}

} // namespace orvella
