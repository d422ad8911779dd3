#include "screens/MoonPhaseViewController.h"

#include <QVBoxLayout>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "events/MoonPhaseScheduler.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "foundation/Time.h"
#include "screens/AlmanacPictures.h"
#include "screens/MoonPhaseTableViewCell.h"
#include "sky/MovingObject.h"
#include "sky/SkyViewState.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

MoonPhaseViewController::MoonPhaseViewController() = default;

MoonPhaseViewController::~MoonPhaseViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void MoonPhaseViewController::loadView() {
    auto* root = new ui::View();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    datePicker = new ui::DatePicker(root);
    datePicker->setMode(ui::DatePicker::Mode::date);
    layout->addWidget(datePicker);
    tableView = new ui::TableView(ui::TableView::Style::plain, root);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    layout->addWidget(tableView, 1);
    datePicker->addAction(ui::ControlEvent::valueChanged, [this] { dateChanged(datePicker->date()); });
    setView(root);
}

void MoonPhaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addBackground(view());
    // The calendar year ("yyyy"), not the year of the week, so late December keeps its own year.
    dateFormatter_ = DateFormatter::withPattern("MMM d, yyyy", "", "");
    timeFormatter_ = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
}

void MoonPhaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(localizedString("Lunar Calendar"));
    // Every appearance starts again from the sky's displayed moment.
    const Date date = dateFromJulianDate(SkyViewState::currentJulianDate());
    calculatePhasesFor(date);
    datePicker->setDate(date);
}

void MoonPhaseViewController::dateChanged(Date date) {
    calculatePhasesFor(date);
}

void MoonPhaseViewController::calculatePhasesFor(Date date) {
    phases.clear();
    if (MovingObject::moon()) {
        // The phase nearest to half a week before the date (as a rule the last one before it), then the
        // nineteen that follow. The instants are the moon-phase notifications' own (and those the Moon's
        // age counts from): one computation of a phase, so that every screen gives it the same minute.
        const double first = MoonPhaseScheduler::lunationNearest(julianDate(date) - 3.5);
        for (int i = 0; i < kPhaseCount; ++i)
            phases.push_back(MoonPhaseScheduler::principalPhase(first + 0.25 * i));
    }
    if (tableView) tableView->reloadData();
}

int MoonPhaseViewController::numberOfRows(ui::TableView&, int) {
    return int(phases.size());
}

std::string MoonPhaseViewController::phaseName(const PrincipalPhase& phase) const {
    switch (phase.type) {
    case PhaseType::newMoon:
        return localizedString("New Moon");
    case PhaseType::firstQuarter:
        return localizedString("First Quarter");
    case PhaseType::full:
        return localizedString("Full Moon");
    case PhaseType::lastQuarter:
        return localizedString("Last Quarter");
    }
    return "?";
}

std::string MoonPhaseViewController::phaseDate(const PrincipalPhase& phase) const {
    return dateFormatter_ ? dateFormatter_->stringFromJulianDate(phase.t) : std::string();
}

std::string MoonPhaseViewController::phaseTime(const PrincipalPhase& phase) const {
    return timeFormatter_ ? timeFormatter_->stringFromJulianDate(phase.t) : std::string();
}

ui::TableCell* MoonPhaseViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    auto* cell = MoonPhaseTableViewCell::cellFor(table);
    const PrincipalPhase& phase = phases.at(std::size_t(indexPath.row));
    if (auto moon = MovingObject::moon()) {
        const Vec3d observer = observerPositionAtTime(*Location::current(), phase.t);
        cell->phaseImageView->setImage(almanac::imageFromPicture(
            moon->renderImage(false, Vec2d(60, 60), observer, eclipticPole(), phase.t)));
    }
    cell->phaseNameLabel->setText(phaseName(phase));
    cell->phaseDateLabel->setText(phaseDate(phase));
    cell->phaseTimeLabel->setText(phaseTime(phase));
    return cell;
}

} // namespace orvella
