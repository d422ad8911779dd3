#include "screens/ObjectDetailsViewController.h"

#include <cmath>
#include <cstdio>
#include <map>

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "catalog/feeds/RemoteImage.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/NumberFormatter.h"
#include "platform/Translate.h"
#include "screens/CelestialObjectTableViewController.h"
#include "screens/MagnitudeViewController.h"
#include "screens/OrbitDetailsViewController.h"
#include "screens/PositionDetailsViewController.h"
#include "screens/RiseSetViewController.h"
#include "sky/ConstellationID.h"
#include "sky/SkyViewState.h"
#include "ui/BrowserViewController.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

std::map<ObjectDetailsViewController::Page, ObjectDetailsViewController::PageMaker>& pageMakers() {
    static std::map<ObjectDetailsViewController::Page, ObjectDetailsViewController::PageMaker> makers;
    return makers;
}

QImage imageOf(const PicturePtr& picture) {
    if (!picture) return {};
    if (picture->path) return QImage(QString::fromStdString(*picture->path));
    if (picture->width > 0 && picture->height > 0 &&
        picture->rgba.size() >= size_t(picture->width) * size_t(picture->height) * 4)
        return QImage(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                      QImage::Format_RGBA8888)
            .copy();
    return {};
}

std::string format(const char* pattern, double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, x);
    return buffer;
}

std::string capitalized(const std::string& text) {
    QString s = QString::fromStdString(text);
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s.toStdString();
}

ObjectDetailsDelegate::Entry row(std::string title, std::optional<std::string> value) {
    ObjectDetailsDelegate::Entry e;
    e.title = std::move(title);
    e.subTitle = std::move(value);
    return e;
}

Vec3d observerPosition(const Location& location, double t) {
    return observerPositionAtTime(location, t);
}

// Calls back after every layout pass of the view it watches (a resize lays its subviews out anew).
class LayoutWatcher : public QObject {
public:
    LayoutWatcher(QWidget* view, std::function<void()> laidOut)
        : QObject(view), laidOut_(std::move(laidOut)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) laidOut_();
        return false;
    }

private:
    std::function<void()> laidOut_;
};

} // namespace

void ObjectDetailsViewController::setPageMaker(Page page, PageMaker maker) {
    pageMakers()[page] = std::move(maker);
}

void ObjectDetailsViewController::resetPageMakers() {
    pageMakers().clear();
}

ObjectDetailsViewController::ObjectDetailsViewController(MovingObjectPtr object)
    : object_(std::move(object)) {}

void ObjectDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("movingObject", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto moving = std::dynamic_pointer_cast<MovingObject>(object);
        if (!moving) return nullptr;
        return std::make_shared<ObjectDetailsViewController>(moving);
    });
    setPageMaker(Page::orbit, [](const MovingObjectPtr& object) {
        auto page = std::make_shared<OrbitDetailsViewController>();
        page->object = object;
        return page;
    });
    setPageMaker(Page::position, [](const MovingObjectPtr& object) {
        auto page = std::make_shared<PositionDetailsViewController>();
        page->object = object;
        return page;
    });
    setPageMaker(Page::riseSet, [](const MovingObjectPtr& object) {
        auto page = std::make_shared<RiseSetDetailsViewController>();
        page->object = object;
        return page;
    });
    setPageMaker(Page::magnitude, [](const MovingObjectPtr& object) {
        auto page = std::make_shared<MagnitudeDetailsViewController>();
        page->object = object;
        return page;
    });
    // The moons row opens the list screen registered for a body's moons (a plain object list when none
    // is), titled "Moons" unless it names itself.
    setPageMaker(Page::moons, [](const MovingObjectPtr& object) -> std::shared_ptr<ui::ViewController> {
        std::vector<CelestialObjectPtr> moons;
        if (auto* list = object->myMoons()) moons = *list;
        auto screen =
            std::dynamic_pointer_cast<ui::ViewController>(ObjectScreens::listScreen("moons", moons));
        if (!screen) {
            auto list = std::make_shared<CelestialObjectTableViewController>();
            list->setWithObjects(std::move(moons));
            screen = list;
        }
        if (screen->title().empty()) screen->setTitle(localizedString("Moons"));
        return screen;
    });
}

void ObjectDetailsViewController::loadView() {
    auto* root = new ui::View;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    headerView_ = new ui::View;
    auto* header = new QHBoxLayout(headerView_);
    header->setContentsMargins(12, 8, 12, 8);
    imageView_ = new ui::ImageView(QImage());
    imageView_->setFixedSize(96, 96);
    header->addWidget(imageView_);
    auto* names = new QVBoxLayout;
    nameLabel_ = new ui::Label;
    nameLabel_->setFont(QFont("Helvetica", 22, QFont::Bold));
    nameLabel_->setTextColor(QColor(Qt::white));
    otherNamesLabel_ = new ui::Label;
    otherNamesLabel_->setTextColor(QColor(Qt::lightGray));
    names->addWidget(nameLabel_);
    names->addWidget(otherNamesLabel_);
    names->addStretch();
    header->addLayout(names, 1);
    symbolLabel_ = new ui::Label;
    symbolLabel_->setFont(QFont("Helvetica", 32));
    symbolLabel_->setTextColor(QColor(Qt::white));
    header->addWidget(symbolLabel_);
    layout->addWidget(headerView_);

    tableView_ = new ui::TableView(ui::TableView::Style::grouped);
    delegate_.attach(*tableView_);
    layout->addWidget(tableView_, 1);
    setView(root);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    new LayoutWatcher(root, [weak] {
        if (auto self = std::dynamic_pointer_cast<ObjectDetailsViewController>(weak.lock()))
            self->updateImage();
    });
}

void ObjectDetailsViewController::viewDidLoad() {
    addBackground(view());
}

void ObjectDetailsViewController::viewWillAppear(bool) {
    rebuild();
    updateImage();
}

std::function<void()> ObjectDetailsViewController::opener(Page page) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    return [weak, page] {
        if (auto self = std::dynamic_pointer_cast<ObjectDetailsViewController>(weak.lock())) self->open(page);
    };
}

void ObjectDetailsViewController::open(Page page) {
    auto* navigation = navigationController();
    if (!navigation) return;
    auto it = pageMakers().find(page);
    if (it == pageMakers().end() || !it->second) return;
    if (auto screen = it->second(object_)) navigation->pushViewController(screen, true);
}

void ObjectDetailsViewController::goToWikipedia() {
    auto link = object_->wikilink();
    auto* navigation = navigationController();
    if (!link || !navigation) return;
    auto browser = BrowserViewController::withURLString(*link);
    if (browser) navigation->pushViewController(browser, true);
}

void ObjectDetailsViewController::rebuild() {
    view();
    MovingObject& object = *object_;
    tableView_->setIndicatorStyle(ui::TableView::IndicatorStyle::white);

    // 1. Title and buttons.
    setTitle(object.basicDescription().value_or(""));
    if (object.wikilink()) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        auto button = std::make_shared<ui::BarButtonItem>(
            wikipediaImage(), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
                if (auto self = std::dynamic_pointer_cast<ObjectDetailsViewController>(weak.lock()))
                    self->goToWikipedia();
            });
        button->setAccessibilityLabel(localizedString("Wikipedia"));
        navigationItem().setRightBarButtonItems({button});
    } else {
        navigationItem().setRightBarButtonItems({});
    }
    addCloseButton(shared_from_this());

    // 2. The moment (the sky view's, brought up to date: no frames run while a menu covers the sky) and
    // the observer.
    double t = SkyViewState::upToDateJulianDate();
    auto location = Location::current();
    Vec3d observer = location ? observerPosition(*location, t) : SkyViewState::currentCameraPosition();

    auto& sections = delegate_.sections;
    sections.clear();

    // 3. Header.
    std::string shownName = Translate::usingDictionary(object.names, std::nullopt).value_or("?");
    nameLabel_->setText(shownName);
    auto symbol = object.symbol();
    symbolLabel_->setText(symbol.value_or(""));
    symbolLabel_->setVisible(symbol.has_value() && !symbol->empty());

    // 4. Name.
    ObjectDetailsDelegate::Section nameSection;
    if (!object.systematicName.empty() && object.systematicName != shownName)
        nameSection.entries.push_back(row(localizedString("Name"), object.systematicName));
    sections.push_back(std::move(nameSection));

    // 5. The Moon's phase.
    if (object.hasKeyword("luna")) {
        MovingObjectPtr moon = MovingObject::moon();
        if (!moon) moon = object_;
        ObjectDetailsDelegate::Section phase{localizedString("Phase"), {}};
        auto phaseRow = row(localizedString("Phase"), object.phaseNameAtTime(t));
        phaseRow.onSelection = opener(Page::moonPhase);
        phase.entries.push_back(std::move(phaseRow));
        std::string age = NumberFormatter::withSignificantDigits(3).string(moon->ageAtTime(t)).value_or("");
        phase.entries.push_back(row(localizedString("Moon Age"), age + " " + localizedString("days")));
        double fraction = location ? moon->illuminatedFractionAtTime(t, *location) : std::nan("");
        phase.entries.push_back(
            row(localizedString("Illuminated Fraction"), format("%3.1f%%", 100 * fraction)));
        sections.push_back(std::move(phase));
    }

    // 6. Visibility.
    sections.push_back(visibilitySection(observer, t));

    // 7. Orbit rows, appended last.
    ObjectDetailsDelegate::Section orbitSection{localizedString("Orbit"), {}};
    std::shared_ptr<Orbit> orbit = object.meanOrbit();
    const Orbit* summaryOrbit = orbit ? orbit.get() : (object.orbit ? &object.orbit->precise() : nullptr);
    if (summaryOrbit) {
        for (const auto& field : summaryOrbit->summaryDataFields())
            orbitSection.entries.push_back(row(field.key, field.value));
        if (!orbitSection.entries.empty()) orbitSection.entries.front().onSelection = opener(Page::orbit);
    }

    // 8. Properties.
    ObjectDetailsDelegate::Section properties{localizedString("Properties"), {}};
    if (object.hasKeyword("moon"))
        if (auto parent = object.parent.lock())
            properties.entries.push_back(row(localizedString("Planet"), parent->name()));
    if (auto radii = object.radii()) {
        double x = (*radii)[0], y = (*radii)[1], z = (*radii)[2];
        if (y != x) {
            properties.entries.push_back(
                row(localizedString("Dimensions"),
                    DescribeUnits::dimensions(NumberFormatter::withSignificantDigits(6), x, y, z)));
        } else if (z != x) {
            properties.entries.push_back(
                row(localizedString("Mean radius"), DescribeUnits::distance((z + x) / 2, 4)));
            properties.entries.push_back(
                row(localizedString("Equatorial radius"), DescribeUnits::distance((x + y) / 2, 4)));
            properties.entries.push_back(row(localizedString("Polar radius"), DescribeUnits::distance(z, 4)));
        } else {
            properties.entries.push_back(row(localizedString("Radius"), DescribeUnits::distance(x, 4)));
        }
    }
    if (auto rotator = object.rotator(); rotator && rotator->known) {
        properties.entries.push_back(
            row(localizedString("Sidereal day"), durationString(rotator->rotationPeriod())));
        if (rotator->axisIsKnown() && object.orbit) {
            Vec3d axis = rotator->axisAtTime(t);
            Vec3d pole = object.orbit->positionAtTime(t).cross(object.orbit->velocityAtTime(t));
            double cosine = axis.dot(pole) / (axis.length() * pole.length());
            double tilt = std::acos(std::clamp(cosine, -1.0, 1.0));
            properties.entries.push_back(row(localizedString("Axial Tilt"), angleString(tilt, 3)));
        }
    }
    if (object.data && object.data->mass_kg) {
        MyNumberFormatter formatter(NumberFormatter::withSignificantDigits(4));
        AttributedString mass =
            DescribeUnits::mass(*object.data->mass_kg * 1.6743771735508686e-25, formatter, std::nullopt);
        properties.entries.push_back(row(localizedString("Mass"), mass.stringWithSuperscripts()));
    }
    if (auto* moons = object.myMoons(); moons && !moons->empty()) {
        auto moonsRow = row(localizedString("Moons"), std::to_string(moons->size()));
        moonsRow.onSelection = opener(Page::moons);
        properties.entries.push_back(std::move(moonsRow));
    }
    if (auto date = object.discoveryDateString())
        properties.entries.push_back(row(localizedString("Discovery date"), *date));
    if (object.discoverers && !object.discoverers->empty()) {
        std::string names;
        for (const auto& name : *object.discoverers)
            names += (names.empty() ? "" : ", ") + name;
        properties.entries.push_back(row(localizedString("Discoverers"), names));
    }
    if (!properties.entries.empty()) sections.push_back(std::move(properties));

    sections.push_back(std::move(orbitSection));
    tableView_->reloadData();
}

ObjectDetailsDelegate::Section ObjectDetailsViewController::visibilitySection(const Vec3d& observer,
                                                                              double t) {
    MovingObject& object = *object_;
    ObjectDetailsDelegate::Section section{localizedString("Visibility"), {}};

    double magnitude = object.apparentMagnitudeAtTime(observer, t);
    auto magnitudeRow =
        row(localizedString("Magnitude"), std::isnan(magnitude) ? "-" : format("%+0.2f", magnitude));
    magnitudeRow.onSelection = opener(Page::magnitude);
    section.entries.push_back(std::move(magnitudeRow));

    // Seen from the observer at t, as the summary box sees it from the frame's observer: the sky view's
    // camera stands where the last frame put it, which may be minutes (and thousands of kilometres of
    // the Earth's orbit) behind the moment shown.
    Vec3d d = object.positionAtTime(t) - observer;
    section.entries.push_back(row(localizedString("Constellation"),
                                  ConstellationID::constellationAt(d[0], d[1], d[2]).value_or("?")));

    auto position = row(localizedString("Position") + " (J2000.0)",
                        raString(std::atan2(d[1], d[0])) + "  " +
                            decString(std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1]))));
    position.onSelection = opener(Page::position);
    section.entries.push_back(std::move(position));

    auto visible = row(capitalized(localizedString("visible")),
                       object.isUpAt(t) ? localizedString("Yes") : localizedString("No"));
    visible.onSelection = opener(object.hasKeyword("satellite") ? Page::sightings : Page::riseSet);
    section.entries.push_back(std::move(visible));
    return section;
}

void ObjectDetailsViewController::updateImage() {
    if (!imageView_) return;
    // The header is laid out first: the image view's frame gives the picture's size.
    if (headerView_ && headerView_->layout()) headerView_->layout()->activate();
    if (!remoteImage_.isNull()) {
        imageView_->setImage(remoteImage_);
        return;
    }
    PicturePtr picture = object_->bundleThumbnail();
    if (!picture) picture = object_->categoryThumbnail();
    if (!picture) {
        QSize size = imageView_->size();
        picture = object_->renderImage(true, Vec2d(size.width(), size.height()),
                                       SkyViewState::currentCameraPosition(), eclipticPole(),
                                       SkyViewState::currentJulianDate());
    }
    imageView_->setImage(imageOf(picture));

    // Then the data server's picture of the object, which replaces it when one arrives. One request at a
    // time; a picture that came is kept for the later layout passes.
    if (remoteImageRequested_) return;
    const std::optional<std::string> id = object_->uniqueId();
    if (!id || id->empty()) return;
    remoteImageRequested_ = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fetchRemoteImage(id, [weak](RemoteImage picture) {
        auto self = std::dynamic_pointer_cast<ObjectDetailsViewController>(weak.lock());
        if (!self) return;
        QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(picture.bytes.data()), int(picture.bytes.size()));
        if (image.isNull()) return;
        self->remoteImage_ = image;
        if (self->imageView_) self->imageView_->setImage(image);
    });
}

} // namespace orvella
