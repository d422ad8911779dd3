/*
 * Test helpers that drive a view controller through its appearance hooks and then run the manual
 * main queue and pending Qt events, so work those hooks queue has happened by the time the caller
 * checks. The palette grab builds on these: it shows the screen, saves one image per palette and
 * hides it again.
 */
#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QWidget>

#include "../ScreensTestSupport.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"
#include "ui/kit/ViewController.h"

namespace orvella::test {

void drainMain() {
    // The manual queue is only there when a test installed one, and it is stepped forward by 2 so
    // short delays queued by the hooks also run. Qt events are processed after it, so posted
    // events that the queued work adds are delivered too.
    if (auto* q = manualMainQueue()) q->advance(2);
    QCoreApplication::processEvents();
}

void appear(ui::ViewController& screen) {
    // Shown (off screen) so that layouts run as in a window.
    if (!screen.view()->parentWidget()) screen.view()->show();
    screen.beginAppearanceTransition(true, false);
    screen.endAppearanceTransition();
    drainMain();
}

void disappear(ui::ViewController& screen) {
    screen.beginAppearanceTransition(false, false);
    screen.endAppearanceTransition();
    drainMain();
}

// The red mode is switched off before the first grab and again after the second, so later tests
// always start from the regular palette.
void grabInBothPalettes(const std::shared_ptr<ui::ViewController>& screen, const std::string& name, int width,
                        int height) {
    screen->view()->resize(width, height);
    appear(*screen);
    Styles::setUseRedMode(false);
    saveGrab(screen->view(), name + "-regular");
    Styles::setUseRedMode(true);
    saveGrab(screen->view(), name + "-redMode");
    Styles::setUseRedMode(false);
    disappear(*screen);
}

} // namespace orvella::test
