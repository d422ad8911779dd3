#pragma once
// The application delegate: builds the window with the loading screen, keeps the night-vision brightness
// ("brightness", clamped to [0.2, 1]), switches to the main screen when start-up ends, and turns the
// desktop's window life cycle into the application broadcasts: the window shown and not minimised is
// "active"; minimising or hiding it posts will-resign-active, showing it again did-become-active, and
// quitting will-terminate.

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class Animation;
class Window;
} // namespace ui
class BrightnessOverlay;
class LoadingViewController;

class AppDelegate : public QObject {
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running application's delegate; nothing before one is made.
    static AppDelegate* shared();

    ui::Window* window() const { return window_.get(); }
    BrightnessOverlay* overlay() const { return overlay_; }
    std::shared_ptr<LoadingViewController> loadingViewController() const { return loading_; }

    // What becomes the root at the end of start-up (the main screen).
    std::function<std::shared_ptr<ui::ViewController>()> makeMainScreen;
    // What the loading screen starts when it appears (the shared set-up worker unless replaced).
    std::function<void()> startSetup;
    // Size the window opens at; the screen's available size when empty.
    QSize initialSize;

    // Window, loading screen as root, the stored brightness, the notification worker as the centre's
    // delegate. The window is shown unless `show` is false (off-screen runs show it themselves).
    void applicationDidFinishLaunching(bool show = true);
    // Stores the brightness under "brightness".
    void applicationWillResignActive();
    // Starts the change to the main screen (fadeInMainScreen, in the next turn of the event loop).
    void presentMainScreen();
    // The main screen becomes the root under a picture of the loading screen as it last stood, draws
    // its first frame there, and the picture fades out over 0.5 s onto it: the window never shows
    // black between the two.
    void fadeInMainScreen();
    int rootSwitchCount() const { return rootSwitches_; }
    // The opacity of the loading screen's picture over the main screen while it fades: 1 at the start,
    // 0 once it has gone (and before the change).
    double loadingScreenOpacity() const;

    float brightness() const;
    void setBrightness(float brightness);

    // The life cycle as broadcasts; each change of state posts once.
    bool isActive() const { return active_; }
    void setActive(bool active);
    // Posts will-resign-active (when active) and will-terminate; runs once.
    void applicationWillTerminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateActivity();
    std::unique_ptr<ui::Window> window_;
    BrightnessOverlay* overlay_ = nullptr;
    std::shared_ptr<LoadingViewController> loading_;
    int rootSwitches_ = 0;
    // The picture of the loading screen fading out over the main screen.
    // (A child of the window: it goes with the window, should the application end during the fade.)
    class LoadingCover;
    QPointer<LoadingCover> cover_;
    // Its fade, stopped when the delegate goes.
    std::weak_ptr<ui::Animation> coverFade_;
    bool active_ = false;
    bool terminated_ = false;
    bool presenting_ = false;
};

} // namespace orvella
