/*
 * Fills the hooks that the set-up worker, the main screen, the info settings and the window
 * brightness call with their desktop implementations. Each hook is a lambda that looks up its
 * target through a shared() accessor at call time, so a target made later is still reached.
 * Desktop notifications open over the main window, and choosing one selects its object in the sky
 * and turns the view to it.
 */
#include "shell/DesktopServices.h"

#include <memory>

#include <QApplication>
#include <QWidget>

#include "app/Orientation.h"
#include "app/SkyViewController.h"
#include "app/services/AnalyticsClient.h"
#include "app/services/DebugMode.h"
#include "app/services/DesktopNotificationPresenter.h"
#include "app/services/LocationVerification.h"
#include "app/services/SoundPlayer.h"
#include "app/services/WatchWorker.h"
#include "events/DebugScheduler.h"
#include "events/NotificationSchedulers.h"
#include "platform/LocationAuthorization.h"
#include "platform/LocationManager.h"
#include "screens/BookmarksController.h"
#include "screens/CatalogRootViewController.h"
#include "screens/LocationRequestViewController.h"
#include "screens/LocationSettingsViewController.h"
#include "screens/ObjectLists.h"
#include "screens/ObjectScreensRegistry.h"
#include "screens/settings/InfoSettingsViewController.h"
#include "screens/settings/SettingsRootViewController.h"
#include "screens/settings/WindowBrightness.h"
#include "shell/AppDelegate.h"
#include "shell/InfoBar.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"

namespace orvella {

namespace {

// Uses the main screen's window once that view is loaded. Before then it falls back to Qt's active
// window, which is null when no window of the application has focus.
QWidget* mainWindow() {
    if (auto main = MainScreenViewController::shared(); main && main->isViewLoaded())
        return main->view()->window();
    return QApplication::activeWindow();
}

} // namespace

void installDesktopServices() {
    installDesktopNotifications(mainWindow, [](std::shared_ptr<CelestialObject> object) {
        SkyViewController::shared()->selectAndLookAt(object);
    });
    registerObjectScreens();
    registerObjectListScreens();

    // The debug scheduler joins the others when the answer arrives, whenever that is.
    DebugMode::shared().onAnswer([](bool enabled) {
        if (enabled) addNotificationScheduler(&DebugScheduler::shared());
    });
    // These three hooks run on the set-up worker, so they are set here, before start-up can call
    // them.
    SetupWorker::Services& setup = SetupWorker::shared().services;
    setup.loadDebugMode = [] { DebugMode::shared().load(); };
    setup.startWatchLink = [] { WatchWorker::shared().setup(); };
    setup.sendStartApp = [] { AnalyticsClient::shared().sendStartApp(); };

    MainScreenViewController::Services& main = MainScreenViewController::sharedServices();
    main.playSound = [](const std::string& name) { playSound(name); };
    main.sendOpenedObjectDetails = [](const std::string& id) {
        AnalyticsClient::shared().sendOpenedObjectDetails(id);
    };
    // The host is handed over on every call and reaches the main screen only when asked. setup
    // comes before watchService.
    main.verifyLocation = [] {
        LocationVerification::shared().setHost(
            {[]() -> ui::ViewController* { return MainScreenViewController::shared().get(); },
             [] { MainScreenViewController::shared()->goToLocationSettings(); }});
        LocationVerification::shared().setup();
        // Location services allowed on a platform without them: said at once, not after 90 s.
        LocationVerification::shared().watchService();
    };
    main.updateInterfaceOrientation = [] { Orientation::shared().interfaceOrientationChanged(); };
    // True once the user has answered either way, that is for any status other than notDetermined.
    main.locationAuthorizationDetermined = [] {
        return LocationAuthorization::status() != LocationAuthorizationStatus::notDetermined;
    };
    main.startLocationUpdates = [] { LocationManager::shared().start(); };
    main.makeSettingsRoot = [] { return std::make_shared<SettingsRootViewController>(); };
    // While the main screen has no info bar, the getter answers none's raw value and the setter
    // does nothing. A raw value outside 0 to 6, such as 7, sets none.
    InfoSettingsViewController::infoBar() = {
        []() -> std::int64_t {
            InfoBar* bar = MainScreenViewController::shared()->infoBar();
            return std::int64_t(bar ? bar->mode() : InfoBarMode::none);
        },
        [](std::int64_t raw) {
            if (InfoBar* bar = MainScreenViewController::shared()->infoBar())
                bar->setMode(infoBarModeFromRaw(raw).value_or(InfoBarMode::none));
        }};
    main.makeLocationSettings = [] { return std::make_shared<LocationSettingsViewController>(); };
    main.makeCatalogRoot = [] {
        // The catalogue root is one shared controller. The settings, location, bookmark and
        // location-request screens are made afresh on every call.
        return std::static_pointer_cast<ui::ViewController>(CatalogRootViewController::shared());
    };
    main.makeBookmarks = [] { return std::make_shared<BookmarksController>(); };
    main.makeLocationRequest = [] { return std::make_shared<LocationRequestViewController>(); };

    // Night vision dims the window that the delegate owns.
    WindowBrightness::install(
        [] {
            auto* delegate = AppDelegate::shared();
            return delegate ? delegate->brightness() : 1.0f;
        },
        [](float brightness) {
            if (auto* delegate = AppDelegate::shared()) delegate->setBrightness(brightness);
        });
}

} // namespace orvella
