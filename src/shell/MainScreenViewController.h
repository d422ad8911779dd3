#pragma once
// The root screen once start-up has ended: the one sky view full-screen behind everything, the info bar
// and the time panel over it, a bar of tab buttons, and three menus (bookmarks, catalogue, settings)
// that slide into the menu area above the sky. While a menu covers the sky the sky is paused and its
// view hidden. It is also the host other screens use to open an object's details, the location
// settings, or to return to the bare sky.

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QRect>

#include "app/Orientation.h"
#include "foundation/Vec.h"
#include "platform/NotificationCenter.h"
#include "screens/DisplayedMenu.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class CelestialObject;
class InfoBar;
class Location;
class MainScreenButton;
class SkyClock;
class TimeControlViewController;
namespace ui {
class NavigationController;
}

class MainScreenViewController : public ui::ViewController, public DisplayedMenuHost {
public:
    enum class Menu : int { none = -1, bookmarks = 1, catalog = 2, settings = 3 };

    // Posted after a change of size or orientation (the device orientation reads it).
    static constexpr const char* kChangedSizeOrOrientation = Orientation::kChangedSizeOrOrientation;

    // What the main screen uses of the sky view; the application fills it from the one sky view
    // controller, tests from a stand-in.
    struct Sky {
        std::shared_ptr<ui::ViewController> controller;
        std::shared_ptr<SkyClock> clock;
        std::function<void()> stopAnimation;
        std::function<void()> startAnimation;
        std::function<bool()> trackingFlag;
        std::function<void()> toggleCompass;
        // The view direction (unit vector) and the last measured frame rate, for the info bar.
        std::function<Vec3d()> viewDirection;
        std::function<double()> framesPerSecond;
        // Lets the main screen hear of every drawn frame (the info bar follows the sky exactly).
        std::function<void(std::function<void()>)> setFrameObserver;
        // Hands the sky view the main screen's now and compass buttons, once its view is embedded.
        std::function<void(MainScreenButton* now, MainScreenButton* compass)> attachButtons;
    };

    // What the main screen asks of services outside it; each is optional.
    struct Services {
        std::function<void(const std::string&)> playSound;
        std::function<void(const std::string& objectId)> sendOpenedObjectDetails;
        // The first-appearance permission flow.
        std::function<void()> verifyLocation;
        std::function<bool()> locationAuthorizationDetermined;
        std::function<void()> startLocationUpdates;
        std::function<void()> requestNotificationPermission;
        // Reads the interface orientation again (the first appearance, as after each change of size).
        std::function<void()> updateInterfaceOrientation;
        // Screens of other modules; plain placeholders when absent.
        std::function<std::shared_ptr<ui::ViewController>()> makeCatalogRoot;
        std::function<std::shared_ptr<ui::ViewController>()> makeSettingsRoot;
        std::function<std::shared_ptr<ui::ViewController>()> makeBookmarks;
        std::function<std::shared_ptr<ui::ViewController>()> makeLocationSettings;
        std::function<std::shared_ptr<ui::ViewController>()> makeLocationRequest;
    };

    // The one main screen, made on first use with the sky and services set by the application before.
    static std::shared_ptr<MainScreenViewController> shared();
    static Sky& sharedSky();
    static Services& sharedServices();
    // Forgets the shared screen (tests).
    static void resetShared();

    MainScreenViewController(Sky sky, Services services);
    ~MainScreenViewController() override;

    Sky sky;
    Services services;

    std::shared_ptr<ui::NavigationController> catalogNavigationController;
    std::shared_ptr<ui::NavigationController> settingsNavigationController;

    QPointer<QWidget> menuDropZone;
    QPointer<QWidget> tabBarStackView;
    QPointer<MainScreenButton> skyButton, bookmarksButton, catalogButton, settingsButton, timeButton,
        compassButton;
    // The coordinates panel over the sky: it holds the info bar. Its hidden state is the sky view's
    // (stored with the sky's settings); in the hide-interface mode it is nearly transparent.
    QPointer<QWidget> coordinatesView;
    InfoBar* infoBar() const { return infoBar_; }
    void setCoordinatesViewHidden(bool hidden);
    bool coordinatesViewHidden() const { return coordinatesViewHidden_; }

    Menu displayedMenu = Menu::none;
    std::shared_ptr<ui::ViewController> displayedMenuViewController;
    QPointer<QWidget> displayedMenuView;
    bool animating = false;

    // Tab buttons carry their menu's raw value as tag; the sky button -1.
    void tabButtonTappedWithSender(int tag);
    // Shows the menu: the catalogue and the settings at the page they were left on, the bookmarks afresh.
    void displayMenu(Menu menu);
    void showMenu(std::shared_ptr<ui::ViewController> controller);
    void skyScreen();
    void dismiss() override;
    void infoButtonTapped();
    void timeButtonTapped();
    void compassButtonTapped();
    void openObjectDetails(const std::shared_ptr<CelestialObject>& object);
    void goToLocationSettings();
    // Find: shows the catalogue at its root with the keyboard in its search field.
    void openCatalogSearch();

    // Esc: the shown menu's own back step, else closing the menu (a details page opened from the sky
    // closes it at once); without a menu, closing the time panel.
    bool performCancel() override;

    // The time panel over the sky: opened and closed by the time button and its own close action.
    void toggleTimeControl();
    std::shared_ptr<TimeControlViewController> timeControl() const { return timeControl_; }

    // Refreshes the info bar from the sky (each frame).
    void updateInfoBar();

    // Lays the screen out for a size: landscape when the width is not less than the height.
    void layoutForSize(QSize size);
    bool isLandscape() const { return landscape_; }
    QRect menuArea() const { return menuArea_; }

    // DisplayedMenuHost.
    bool hasDisplayedMenu() const override { return displayedMenu != Menu::none; }
    void hideDisplayedMenu() override { dismiss(); }

    static bool mainScreenDidAppear();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void embedSkyViewController();
    void setSkyShown(bool shown);
    // Starts the sky's disappearance under a menu or its appearance as the last menu leaves; false when
    // nothing changes (the menu's slide ends the transition it began).
    bool beginSkyAppearance(bool appearing);
    QRect menuStartRect() const;
    void placeTimeControl();

    InfoBar* infoBar_ = nullptr;
    std::shared_ptr<TimeControlViewController> timeControl_;
    QRect menuArea_;
    bool landscape_ = false;
    bool laidOut_ = false;
    bool coordinatesViewHidden_ = false;
    // The details page that openObjectDetails showed over the sky (Esc there closes the menu).
    std::weak_ptr<ui::ViewController> detailsFromSky_;
    ObserverToken languageObserver_;
};

} // namespace orvella
