// A test program whose test leaves on the main queue a task that holds a screen, as a test that closes a
// panel in the middle of its fade would: the task must go at the end of the run, while the application
// exists, not with the queue's static in the process's end (where a widget's destruction finds Qt's own
// state gone). ctest runs it through the tests' launcher.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QWidget>

#include "GuiApplication.h"
#include "platform/DispatchQueue.h"
#include "ui/kit/ViewController.h"

using namespace orvella;

namespace {

bool processEnding = false;

// What the waiting task holds: a screen shown in a window. It must go before the process's end begins.
struct HeldScreen {
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    HeldScreen() {
        static QWidget* window = new QWidget(); // lives for the whole run, as the tests' application does
        screen->view()->setParent(window);
    }
    ~HeldScreen() {
        if (processEnding) {
            std::fputs("FAIL: a task holding a screen was still on the main queue when the process ended\n",
                       stderr);
            std::_Exit(1);
        }
    }
};

void leaveAScreenWaiting() {
    // Marks the start of the process's end: run before the static destructors of what exists now (the
    // main queue's slot among them).
    static const bool marked = (std::atexit([] { processEnding = true; }), true);
    (void)marked;
    auto held = std::make_shared<HeldScreen>();
    mainQueue().asyncAfter(3600, [held] { held->screen->view()->show(); });
}

} // namespace

TEST(MainQueueLeftAtTheEnd, OnTheManualQueue) {
    test::ensureGuiApplication();
    setMainQueue(std::make_shared<ManualQueue>("main"));
    leaveAScreenWaiting();
    ASSERT_EQ(manualMainQueue()->pendingCount(), 1u);
}
