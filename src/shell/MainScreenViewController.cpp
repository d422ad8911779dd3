/*
 * The main screen: the sky view fills the window behind a bar of round buttons, a coordinates bar
 * and an optional time panel, and the catalogue, bookmarks and settings menus slide down from
 * above into the area beside or above the button bar. One shared instance is built on demand from
 * the shared Sky and Services bundles of callbacks, which supply the sky controller and the other
 * screens; a placeholder page stands in where a maker is missing or returns null. layoutForSize
 * places every part whenever the view resizes or is about to appear, putting the bar upright on
 * the right in landscape and across the bottom otherwise. The animating flag turns menu changes
 * away while a slide runs, and showMenu pairs the menu's and the sky's appearance transitions so
 * the sky leaves under the first menu and comes back when the last one closes.
 */
#include "shell/MainScreenViewController.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "astro/Location.h"
#include "foundation/LabelStyles.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/Settings.h"
#include "platform/Translate.h"
#include "shell/InfoBar.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "sky/CelestialObject.h"
#include "sky/ObjectScreens.h"
#include "ui/Button.h"
#include "ui/QtConversion.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/Layer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

constexpr double kSlideSeconds = 0.25;
constexpr double kTimePanelFadeSeconds = 0.25;
// The coordinates panel in the hide-interface mode: there, but nearly invisible.
constexpr double kHiddenInterfaceAlpha = 0.015;

// Reads the widget's layer, changes only its alpha and writes it back, so the layer's other
// properties stay as they were.
void setPanelAlpha(QWidget* panel, double alpha) {
    ui::Layer layer = ui::layerOf(panel);
    layer.alpha = alpha;
    ui::setLayer(panel, layer);
}
// kMargin insets the bar and panels from the edges, kGap separates the bar from the menu area and
// the buttons from each other, and kButtonSize is each button's square side.
constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kButtonSize = 44;

// Set at the end of the first viewDidAppear and cleared by resetShared, so the start-up steps
// there run once per shared instance; mainScreenDidAppear reports it.
bool gDidAppear = false;
// Holds the one shared controller: shared fills it on first use and resetShared empties it.
std::shared_ptr<MainScreenViewController>& sharedSlot() {
    static std::shared_ptr<MainScreenViewController> slot;
    return slot;
}

// The screen's view: lays its parts out whenever its size changes.
class MainView : public ui::View {
public:
    // Called after the base class has handled the resize, with the new size; loadView points it at
    // layoutForSize.
    std::function<void(QSize)> resized;

protected:
    void resizeEvent(QResizeEvent* event) override {
        ui::View::resizeEvent(event);
        if (resized) resized(event->size());
    }
};

// A screen that only says which screen will stand here.
class PlaceholderViewController : public ui::ViewController {
public:
    // The key is looked up through localizedString, and loadView shows that same title centred on
    // the page.
    explicit PlaceholderViewController(std::string titleKey) { setTitle(localizedString(titleKey)); }

protected:
    void loadView() override {
        auto* view = new ui::View();
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, toQColor(StyleColors::barTintFixed()));
        view->setPalette(palette);
        auto* column = new QVBoxLayout(view);
        auto* label = new ui::Label(view);
        label->setText(title());
        label->setAlignment(Qt::AlignCenter);
        label->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
        column->addWidget(label);
        setView(view);
    }
};

// Wraps a root screen in a navigation controller with the fixed bar tint and bright text colours,
// so every menu's bar looks alike.
std::shared_ptr<ui::NavigationController> styledNavigation(std::shared_ptr<ui::ViewController> root) {
    auto navigation = std::make_shared<ui::NavigationController>(std::move(root));
    navigation->setBarTintColor(toQColor(StyleColors::barTintFixed()));
    navigation->setBarTextColor(toQColor(StyleColors::primaryBrightFixed()));
    return navigation;
}

// A missing maker and a maker that returns null both give a placeholder titled by the key:
// makeOr(nullptr, "Catalog") gives a page reading the localized "Catalog".
std::shared_ptr<ui::ViewController> makeOr(const std::function<std::shared_ptr<ui::ViewController>()>& make,
                                           const char* placeholderTitle) {
    if (make)
        if (auto screen = make()) return screen;
    return std::make_shared<PlaceholderViewController>(placeholderTitle);
}

} // namespace

// ---- shared instance ----

MainScreenViewController::Sky& MainScreenViewController::sharedSky() {
    // Built on first call; the constructor takes the bundles by value, so reassigning a field of a
    // shared bundle afterwards reaches only an instance made after resetShared.
    static Sky sky;
    return sky;
}

MainScreenViewController::Services& MainScreenViewController::sharedServices() {
    static Services services;
    return services;
}

// Creates the controller on first call and registers it as DisplayedMenuHost's shared host; later
// calls return the same pointer.
std::shared_ptr<MainScreenViewController> MainScreenViewController::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<MainScreenViewController>(sharedSky(), sharedServices());
        DisplayedMenuHost::setShared(slot);
    }
    return slot;
}

// Unregisters the menu host before dropping the slot and clears gDidAppear, so the next shared()
// builds a fresh controller whose first appearance runs the start-up steps again.
void MainScreenViewController::resetShared() {
    DisplayedMenuHost::setShared({});
    sharedSlot().reset();
    gDidAppear = false;
}

bool MainScreenViewController::mainScreenDidAppear() {
    return gDidAppear;
}

// A missing clock is replaced by PlainSkyClock because viewDidLoad, updateInfoBar and the time
// panel use sky.clock without a null check. The catalogue and settings stacks are built once here
// and kept for the controller's life.
MainScreenViewController::MainScreenViewController(Sky s, Services v)
    : sky(std::move(s)), services(std::move(v)) {
    if (!sky.clock) sky.clock = std::make_shared<PlainSkyClock>();
    catalogNavigationController = styledNavigation(makeOr(services.makeCatalogRoot, "Catalog"));
    settingsNavigationController = styledNavigation(makeOr(services.makeSettingsRoot, "Settings"));
    // Nothing on this screen changes with the language.
    languageObserver_ = ObserverToken(
        NotificationCenter::shared().addMainObserver(Translate::languageDidChange(), [](auto&, auto&) {}));
}

MainScreenViewController::~MainScreenViewController() {
    // Clears the frame observer set in viewDidLoad, whose callback captures this, so the sky stops
    // calling updateInfoBar on a destroyed controller.
    if (sky.setFrameObserver) sky.setFrameObserver(nullptr);
}

// ---- view ----

void MainScreenViewController::loadView() {
    auto* view = new MainView();
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    // Every size change lays the screen out again; layoutForSize ignores calls before the view is
    // loaded and empty sizes.
    view->resized = [this](QSize size) { layoutForSize(size); };

    // Covers the menu area once laid out and lets mouse events pass through to whatever lies
    // beneath.
    menuDropZone = new QWidget(view);
    menuDropZone->setAttribute(Qt::WA_TransparentForMouseEvents);
    coordinatesView = new QWidget(view);
    infoBar_ = new InfoBar(coordinatesView);

    tabBarStackView = new QWidget(view);
    auto* box = new QBoxLayout(QBoxLayout::LeftToRight, tabBarStackView);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(kGap);
    // Each round button shows a picture of the bundle, tinted by the style.
    auto addButton = [&](const char* image, const std::string& name, std::function<void()> action) {
        auto* b = new MainScreenButton(tabBarStackView);
        // An empty image name leaves the button without a picture; the settings button uses that
        // and shows a glyph instead.
        if (*image) b->setImage(ui::imageNamed(image));
        b->setToolTip(QString::fromStdString(name));
        b->setAccessibleName(QString::fromStdString(name));
        b->setFixedSize(kButtonSize, kButtonSize);
        b->addAction(ui::ControlEvent::touchUpInside, std::move(action));
        box->addWidget(b);
        return b;
    };
    // Each button sends its Menu value as the tag; the Sky button sends Menu::none, which closes
    // an open menu and does nothing otherwise.
    skyButton =
        addButton("stars", localizedString("Sky"), [this] { tabButtonTappedWithSender(int(Menu::none)); });
    catalogButton = addButton("catalog/planets", localizedString("Catalog"),
                              [this] { tabButtonTappedWithSender(int(Menu::catalog)); });
    bookmarksButton = addButton("catalog/bookmark", localizedString("Bookmarks"),
                                [this] { tabButtonTappedWithSender(int(Menu::bookmarks)); });
    // The bundle has no gear: the settings button shows the gear of the DejaVu fonts.
    settingsButton = addButton("", localizedString("Settings"),
                               [this] { tabButtonTappedWithSender(int(Menu::settings)); });
    settingsButton->setTitle("\u2699");
    QFont gear("DejaVu Sans");
    gear.setPixelSize(26);
    settingsButton->setFont(gear);
    // The stretch splits the bar: the menu buttons sit at its start and the time and compass
    // buttons at its far end, in either direction.
    box->addStretch(1);
    timeButton = addButton("time", localizedString("Time"), [this] { timeButtonTapped(); });
    compassButton =
        addButton("compassSettings", localizedString("Compass"), [this] { compassButtonTapped(); });
    setView(view);
}

void MainScreenViewController::viewDidLoad() {
    // Embedded first so the sky view lies under the button bar and panels, and exists before the
    // buttons are handed to the sky.
    embedSkyViewController();
    if (sky.attachButtons) sky.attachButtons(timeButton, compassButton);
    infoBar_->setupFromDefaults();
    // In the hide-interface mode the coordinates panel keeps its place but is set nearly
    // transparent.
    if (hideUIMode) setPanelAlpha(coordinatesView, kHiddenInterfaceAlpha);
    timeButton->setIsOn(sky.clock->nowFlag());
    compassButton->setIsOn(sky.trackingFlag ? sky.trackingFlag() : false);
    // From here each sky frame refreshes the info bar; the direct call after it fills the bar
    // before the first frame arrives.
    if (sky.setFrameObserver) sky.setFrameObserver([this] { updateInfoBar(); });
    updateInfoBar();
}

// Moves the sky controller's view into this view, lowers it under every other child, sizes it to
// the whole view and registers the controller as a child; does nothing without a sky controller.
void MainScreenViewController::embedSkyViewController() {
    if (!sky.controller) return;
    QWidget* skyView = sky.controller->view();
    skyView->setParent(view());
    skyView->lower();
    skyView->setGeometry(view()->rect());
    skyView->show();
    addChild(sky.controller);
}

void MainScreenViewController::viewWillAppear(bool) {
    // Laid out before the first show so no part appears at its unset geometry.
    layoutForSize(view()->size());
}

void MainScreenViewController::viewDidAppear(bool) {
    // Only the first appearance per shared instance runs the focus, location and permission steps;
    // later ones, such as after a presented screen closes, return at once.
    if (gDidAppear) return;
    // The keyboard steers the sky from the start (and comes back to it when the first-run pages close).
    if (sky.controller && sky.controller->isViewLoaded())
        sky.controller->view()->setFocus(Qt::OtherFocusReason);
    if (services.verifyLocation) services.verifyLocation();
    if (services.updateInterfaceOrientation) services.updateInterfaceOrientation();
    // Without a way to ask, the authorisation counts as determined and updates start directly;
    // when undetermined with no request maker, nothing is started or shown.
    const bool determined =
        services.locationAuthorizationDetermined ? services.locationAuthorizationDetermined() : true;
    if (determined) {
        if (services.startLocationUpdates) services.startLocationUpdates();
        if (services.requestNotificationPermission) services.requestNotificationPermission();
    } else if (services.makeLocationRequest) {
        auto navigation = std::make_shared<ui::NavigationController>(services.makeLocationRequest());
        navigation->setNavigationBarHidden(true);
        present(navigation, true);
    }
    gDidAppear = true;
}

void MainScreenViewController::layoutForSize(QSize size) {
    if (!isViewLoaded() || size.isEmpty()) return;
    // A square counts as landscape: 800×800 puts the bar on the right.
    const bool landscape = size.width() >= size.height();
    // False on the first layout, so the size-or-orientation notice is posted only when a later
    // layout flips the orientation, not on a plain resize.
    const bool changed = laidOut_ && landscape != landscape_;
    landscape_ = landscape;
    laidOut_ = true;
    const QRect safe(0, 0, size.width(), size.height());

    auto* box = static_cast<QBoxLayout*>(tabBarStackView->layout());
    box->setDirection(landscape ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QRect bar;
    if (landscape) {
        // For 1280×720, safe.right() is 1279, so the bar is (1220, 16, 44, 688) and the menu area
        // (0, 0, 1212, 720); for 720×1280 the bar is (16, 1220, 688, 44) and the menu area (0, 0,
        // 720, 1212).
        bar = QRect(safe.right() - kMargin - kButtonSize + 1, safe.top() + kMargin, kButtonSize,
                    safe.height() - 2 * kMargin);
        menuArea_ = QRect(safe.left(), safe.top(), bar.left() - kGap - safe.left(), safe.height());
    } else {
        bar = QRect(safe.left() + kMargin, safe.bottom() - kMargin - kButtonSize + 1,
                    safe.width() - 2 * kMargin, kButtonSize);
        menuArea_ = QRect(safe.left(), safe.top(), safe.width(), bar.top() - kGap - safe.top());
    }
    tabBarStackView->setGeometry(bar);
    // Kept above the menus and the time panel, which are raised as they are shown.
    tabBarStackView->raise();
    menuDropZone->setGeometry(menuArea_);

    if (sky.controller && sky.controller->isViewLoaded()) sky.controller->view()->setGeometry(safe);
    // The menu area's width less the margins, capped at 640 and never below 0: a 1212-wide menu
    // area gives a 640×28 bar at (16, 16).
    const int barWidth = std::min(menuArea_.width() - 2 * kMargin, 640);
    coordinatesView->setGeometry(menuArea_.left() + kMargin, menuArea_.top() + kMargin, std::max(barWidth, 0),
                                 28);
    infoBar_->setGeometry(coordinatesView->rect());
    placeTimeControl();
    // During a slide the animation owns the menu's geometry; its end callback sets it to
    // menuArea_.
    if (displayedMenuView && !animating) displayedMenuView->setGeometry(menuArea_);
    if (changed) NotificationCenter::shared().post(kChangedSizeOrOrientation);
}

void MainScreenViewController::placeTimeControl() {
    if (!timeControl_ || !timeControl_->isViewLoaded()) return;
    QWidget* panel = timeControl_->view();
    const int width = std::min(menuArea_.width() - 2 * kMargin, 460);
    const int height = panel->sizeHint().height();
    // Centred in the menu area, at most 460 wide and 36 below the top margin: a 720-wide area
    // gives width 460 at x 130, y 52.
    panel->setGeometry(menuArea_.left() + (menuArea_.width() - width) / 2, menuArea_.top() + kMargin + 36,
                       std::max(width, 0), height);
    panel->raise();
}

void MainScreenViewController::setSkyShown(bool shown) {
    // Hidden, never faded: an opacity effect on the GL view would copy every frame through the CPU.
    if (sky.controller && sky.controller->isViewLoaded()) sky.controller->view()->setVisible(shown);
    // Shown only while the sky is shown and setCoordinatesViewHidden has not hidden it.
    coordinatesView->setVisible(shown && !coordinatesViewHidden_);
    if (timeControl_ && timeControl_->isViewLoaded()) timeControl_->view()->setVisible(shown);
}

// ---- menus ----

void MainScreenViewController::tabButtonTappedWithSender(int tag) {
    // Taps during a slide are dropped.
    if (animating) return;
    if (displayedMenu != Menu::none) {
        // The open menu's own button closes it; any other button, the Sky button included,
        // switches through displayMenu.
        if (tag == int(displayedMenu)) {
            showMenu(nullptr);
            displayedMenu = Menu::none;
        } else {
            displayMenu(Menu(tag));
        }
        return;
    }
    if (tag == int(Menu::none)) return;
    displayMenu(Menu(tag));
}

void MainScreenViewController::displayMenu(Menu menu) {
    // Choosing the menu already shown does nothing. Any real change forgets a details page opened
    // from the sky, so Esc then takes its normal path.
    if (menu == displayedMenu) return;
    detailsFromSky_.reset();
    // The catalogue and the settings keep their stacks: each opens at the page it was left on (the
    // catalogue's first page ends an empty search itself as it comes into view).
    switch (menu) {
    case Menu::catalog:
        showMenu(catalogNavigationController);
        break;
    case Menu::settings:
        showMenu(settingsNavigationController);
        break;
    case Menu::bookmarks:
        // Built fresh on each opening, unlike the catalogue and settings stacks.
        showMenu(styledNavigation(makeOr(services.makeBookmarks, "Bookmarks")));
        break;
    case Menu::none:
        showMenu(nullptr);
        break;
    }
    // Set at once, before the slide ends; taps meanwhile are turned away by the animating flag.
    displayedMenu = menu;
}

QRect MainScreenViewController::menuStartRect() const {
    // The menu area moved up by its height plus its top, so its bottom edge meets the view's top:
    // (0, 0, 720, 1212) starts at (0, -1212).
    return menuArea_.translated(0, -menuArea_.height() - menuArea_.top());
}

void MainScreenViewController::showMenu(std::shared_ptr<ui::ViewController> controller) {
    // The old controller is detached at once; its view stays on screen until the new menu's slide
    // ends and hides it.
    if (displayedMenuViewController) displayedMenuViewController->removeFromParent();
    if (controller) {
        QWidget* menuView = controller->view();
        menuView->setParent(view());
        const QRect start = menuStartRect();
        const QRect end = menuArea_;
        menuView->setGeometry(start);
        menuView->show();
        menuView->raise();
        tabBarStackView->raise();
        if (sky.stopAnimation) sky.stopAnimation();
        // The sky leaves the screen under the first menu (a switch between menus leaves it hidden).
        const bool coversSky = beginSkyAppearance(false);
        animating = true;
        controller->beginAppearanceTransition(true, true);
        ui::Animation::start(
            view(), "menu", kSlideSeconds, 0, 1,
            [menuView, start, end](double t) {
                // At t = 0.5, sliding from top -1212 to 0, the offset rounds to 606, so the menu's
                // top is at -606.
                menuView->setGeometry(start.translated(0, int(std::lround((end.top() - start.top()) * t))));
            },
            [this, controller, menuView, coversSky](bool) {
                menuView->setGeometry(menuArea_);
                // The keyboard goes with the menu, to its page's first control, unless it is in the menu
                // already (the search field Find opened). Before the sky hides: a hidden widget hands its
                // focus on along the window's chain, to the menu's first field (the catalogue's search
                // field, which would begin a search).
                QWidget* focus = view()->window()->focusWidget();
                const bool keyboardInMenu = focus && menuView->isAncestorOf(focus);
                if (auto* nav = dynamic_cast<ui::NavigationController*>(controller.get());
                    nav && !keyboardInMenu)
                    nav->focusTopPage();
                setSkyShown(false);
                if (coversSky) sky.controller->endAppearanceTransition();
                // On a switch between menus the previous view is hidden and unparented only now,
                // once the new one covers it.
                if (displayedMenuView && displayedMenuView != menuView) {
                    displayedMenuView->hide();
                    displayedMenuView->setParent(nullptr);
                }
                displayedMenuView = menuView;
                displayedMenuViewController = controller;
                addChild(controller);
                controller->endAppearanceTransition();
                animating = false;
            });
        return;
    }
    // Closing with no menu view on screen does nothing.
    if (!displayedMenuView) return;
    // Guarded, since the view may be destroyed before the slide's callbacks run.
    QPointer<QWidget> menuView = displayedMenuView;
    auto shown = displayedMenuViewController;
    const QRect from = menuView->geometry();
    const QRect to = menuStartRect();
    // The sky is shown and restarted before the slide so it is already visible behind the leaving
    // menu.
    setSkyShown(true);
    if (sky.startAnimation) sky.startAnimation();
    const bool uncoversSky = beginSkyAppearance(true);
    animating = true;
    if (shown) shown->beginAppearanceTransition(false, true);
    ui::Animation::start(
        view(), "menu", kSlideSeconds, 0, 1,
        [menuView, from, to](double t) {
            if (menuView)
                menuView->setGeometry(from.translated(0, int(std::lround((to.top() - from.top()) * t))));
        },
        [this, menuView, shown, uncoversSky](bool) {
            if (menuView) {
                // The keyboard goes back to the sky with the menu (also when a field in it gave the focus
                // up before).
                QWidget* focus = view()->window()->focusWidget();
                if ((!focus || menuView->isAncestorOf(focus)) && sky.controller &&
                    sky.controller->isViewLoaded())
                    sky.controller->view()->setFocus(Qt::OtherFocusReason);
                menuView->hide();
                menuView->setParent(nullptr);
            }
            // Cleared even if the view was destroyed during the slide.
            displayedMenuView = nullptr;
            if (shown) {
                shown->removeFromParent();
                shown->endAppearanceTransition();
            }
            if (uncoversSky) sky.controller->endAppearanceTransition();
            displayedMenuViewController.reset();
            animating = false;
        });
}

bool MainScreenViewController::beginSkyAppearance(bool appearing) {
    // The sky's transition starts only when this screen has appeared and the sky is not already in
    // the asked state; the result tells the caller whether to end it, keeping begin and end
    // paired. A switch from catalogue to settings finds the sky already gone and returns false.
    if (!sky.controller || !isAppeared() || sky.controller->isAppeared() == appearing) return false;
    sky.controller->beginAppearanceTransition(appearing, true);
    return true;
}

void MainScreenViewController::skyScreen() {
    // Does nothing when no menu is open; dismiss below always resets the menu and calls showMenu.
    if (displayedMenu == Menu::none) return;
    showMenu(nullptr);
    displayedMenu = Menu::none;
}

void MainScreenViewController::dismiss() {
    displayedMenu = Menu::none;
    showMenu(nullptr);
}

// ---- buttons ----

void MainScreenViewController::setCoordinatesViewHidden(bool hidden) {
    coordinatesViewHidden_ = hidden;
    // Also stays hidden while a menu view is on screen.
    if (coordinatesView) coordinatesView->setVisible(!hidden && !displayedMenuView);
}

void MainScreenViewController::infoButtonTapped() {
    infoBar_->changeMode();
}

void MainScreenViewController::timeButtonTapped() {
    toggleTimeControl();
}

void MainScreenViewController::compassButtonTapped() {
    if (sky.toggleCompass) sky.toggleCompass();
    // The button's state is read back from the sky after the toggle, so it shows what the sky
    // actually did.
    if (sky.trackingFlag) compassButton->setIsOn(sky.trackingFlag());
}

void MainScreenViewController::toggleTimeControl() {
    if (timeControl_) {
        // The panel stops at once (its timer ends) and fades out over the sky, also from the middle of
        // its fade-in; its view goes when the fade ends.
        auto panel = std::move(timeControl_);
        panel->beginAppearanceTransition(false, false);
        panel->removeFromParent();
        panel->endAppearanceTransition();
        QPointer<QWidget> view = panel->view();
        // The fading panel lets clicks through to the sky beneath it.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::Animation::start(
            view, "fade", kTimePanelFadeSeconds, ui::layerOf(view).alpha, 0,
            [view](double alpha) {
                if (view) setPanelAlpha(view, alpha);
            },
            [view, panel](bool) {
                if (!view) return;
                view->hide();
                view->deleteLater();
            });
        return;
    }
    // The panel gets the sky's clock and the time button, and its close action toggles again,
    // taking the fading path above.
    timeControl_ = std::make_shared<TimeControlViewController>(sky.clock);
    timeControl_->nowButton = timeButton;
    timeControl_->closeAction = [this] { toggleTimeControl(); };
    QWidget* panel = timeControl_->view();
    panel->setParent(view());
    addChild(timeControl_);
    placeTimeControl();
    timeControl_->beginAppearanceTransition(true, false);
    // Visible only when no menu covers the sky.
    panel->setVisible(displayedMenu == Menu::none || !displayedMenuView);
    timeControl_->endAppearanceTransition();
    tabBarStackView->raise();
    // Starts transparent and fades in; a toggle during the fade starts the fade-out from the alpha
    // reached so far.
    setPanelAlpha(panel, 0);
    QPointer<QWidget> fading = panel;
    ui::Animation::start(panel, "fade", kTimePanelFadeSeconds, 0, 1, [fading](double alpha) {
        if (fading) setPanelAlpha(fading, alpha);
    });
}

void MainScreenViewController::updateInfoBar() {
    if (!infoBar_ || infoBar_->mode() == InfoBarMode::none) return;
    auto observer = Location::current();
    if (!observer) return;
    // Missing callbacks give a (1, 0, 0) direction and 0 frames per second.
    const Vec3d direction = sky.viewDirection ? sky.viewDirection() : Vec3d(1, 0, 0);
    const double fps = sky.framesPerSecond ? sky.framesPerSecond() : 0;
    infoBar_->update(*observer, sky.clock->julianDate(), direction, fps);
}

// ---- other screens ----

void MainScreenViewController::openObjectDetails(const std::shared_ptr<CelestialObject>& object) {
    if (services.playSound) services.playSound("pageFlip");
    // Reset before the null check, so even a null object leaves the catalogue on its first page.
    catalogNavigationController->popToRootViewController(false);
    if (!object) return;
    auto details = std::dynamic_pointer_cast<ui::ViewController>(object->detailsViewController());
    // An object whose details page is not a view controller leaves the catalogue at its root.
    if (!details) return;
    catalogNavigationController->pushViewController(details, false);
    // Opened over the sky, the page goes back to the sky with one Esc.
    if (displayedMenu == Menu::none)
        detailsFromSky_ = details;
    else
        detailsFromSky_.reset();
    if (services.sendOpenedObjectDetails) {
        auto id = object->uniqueId();
        // An object without an id is reported as "?".
        services.sendOpenedObjectDetails(id ? *id : "?");
    }
    if (displayedMenu != Menu::catalog) {
        // Shown through showMenu, not displayMenu, which would reset detailsFromSky_ set just
        // above.
        showMenu(catalogNavigationController);
        displayedMenu = Menu::catalog;
    }
}

void MainScreenViewController::openCatalogSearch() {
    // During a slide it acts only when the catalogue is already the chosen menu.
    if (animating && displayedMenu != Menu::catalog) return;
    catalogNavigationController->popToRootViewController(false);
    if (displayedMenu != Menu::catalog) displayMenu(Menu::catalog);
    if (catalogNavigationController->viewControllers().empty()) return;
    QWidget* root = catalogNavigationController->viewControllers().front()->view();
    // The field with its text selected: what is typed next replaces the last search.
    for (auto* child : root->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<ui::SearchBar*>(child)) {
            bar->becomeFirstResponder();
            bar->textField()->selectAll();
            return;
        }
    if (auto* field = root->findChild<QLineEdit*>()) {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    }
}

bool MainScreenViewController::performCancel() {
    // Esc during a slide is taken and does nothing.
    if (animating) return true;
    if (displayedMenu != Menu::none) {
        // A details page opened from the sky: its own cancel action, else straight back to the sky.
        if (auto details = detailsFromSky_.lock();
            details && displayedMenu == Menu::catalog &&
            catalogNavigationController->topViewController() == details.get()) {
            // A false result from the page's own cancel goes straight back to the sky.
            if (!details->performCancel()) skyScreen();
            return true;
        }
        // Otherwise the open menu may take the cancel itself; if it does not, the menu closes.
        if (displayedMenuViewController && displayedMenuViewController->performCancel()) return true;
        skyScreen();
        return true;
    }
    // With no menu open, Esc closes the time panel; false leaves the key to the caller.
    if (timeControl_) {
        toggleTimeControl();
        return true;
    }
    return false;
}

void MainScreenViewController::goToLocationSettings() {
    settingsNavigationController->popToRootViewController(false);
    // The settings stack goes back to its root and a new location page is pushed on each call.
    settingsNavigationController->pushViewController(makeOr(services.makeLocationSettings, "Location"),
                                                     false);
    if (displayedMenu != Menu::settings) {
        showMenu(settingsNavigationController);
        displayedMenu = Menu::settings;
    }
}

} // namespace orvella
