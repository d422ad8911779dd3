// The end of a window run quit during start-up, through the program's own tear-down.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "render/SkyReadAhead.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/GraphicsWarmUp.h"

using namespace orvella;

namespace {

// Holds every thread that passes through it until released, and counts those that went on.
class Latch {
public:
    void pass() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return released_; });
        ++passed_;
    }
    void release() {
        std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    int passed() {
        std::lock_guard guard(lock_);
        return passed_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool released_ = false;
    int passed_ = 0;
};

} // namespace

// A quit before the first frame finds the graphics driver's warm-up and the first view's read-ahead still
// running on their own threads (here each held on a latch): the end of the run waits for both before it
// takes down what they use. The two are let go one after the other, in either order, well after the end
// has begun, so that a missing wait for either shows: the end would be over while that one is held.
TEST(ProgramEnd, AQuitDuringStartUpWaitsForTheWarmUpAndTheReadAhead) {
    test::ensureApplication();
    test::TempHome home;
    test::DesktopServicesRestored restored;
    struct Hooks {
        ~Hooks() {
            setBeforeGraphicsWarmUp(nullptr);
            SkyReadAhead::setBeforeReading(nullptr);
        }
    } hooksReset;
    for (bool warmUpFirst : {true, false}) {
        SCOPED_TRACE(warmUpFirst ? "the warm-up let go first" : "the read-ahead let go first");
        finishGraphicsDriverWarmUp(); // one an earlier test's loading screen began
        Latch warmUp, readAhead;
        setBeforeGraphicsWarmUp([&] { warmUp.pass(); });
        SkyReadAhead::setBeforeReading([&] { readAhead.pass(); });

        auto* delegate = new AppDelegate();
        startGraphicsDriverWarmUp();
        SkyReadAhead::start(Camera(), 6, 6);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            (warmUpFirst ? warmUp : readAhead).release();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            (warmUpFirst ? readAhead : warmUp).release();
        });
        endWindowRun(delegate);
        EXPECT_EQ(warmUp.passed(), 1) << "the run ended while the warm-up was still held";
        EXPECT_EQ(readAhead.passed(), 1) << "the run ended while the read-ahead was still held";
        releaser.join();
        // (Whatever was not waited for is over now too.)
        finishGraphicsDriverWarmUp();
        SkyReadAhead::wait();
    }
}
