// The termination signals as a quit on the event loop: nothing runs inside the handler, the action runs
// on the main thread with the signal's number, a handled signal goes back to its default action, and a
// signal the starter ignored stays ignored.

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "ShellTestSupport.h"
#include "shell/TerminationSignals.h"

using namespace orvella;

namespace {

// The signal's present action.
void (*actionOf(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Runs the event loop until `count` actions have run (or a few seconds have passed).
void pumpUntil(const std::vector<int>& actions, std::size_t count) {
    QElapsedTimer clock;
    clock.start();
    while (actions.size() < count && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(TerminationSignals, EachSignalQuitsOnTheEventLoopOnce) {
    test::ensureApplication();
    // The dispositions this test starts from, whatever the test program was started with (a background
    // job of a script starts with SIGINT ignored); put back at the end.
    auto* const startedTerm = std::signal(SIGTERM, SIG_DFL);
    auto* const startedInt = std::signal(SIGINT, SIG_DFL);
    auto* const startedHup = std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
    std::vector<int> actions;
    TerminationSignals::install([&](int signal) { actions.push_back(signal); });
    EXPECT_EQ(TerminationSignals::received(), 0);

    std::raise(SIGTERM);
    EXPECT_TRUE(actions.empty()); // only the event loop runs the action
    EXPECT_EQ(TerminationSignals::received(), SIGTERM);
    pumpUntil(actions, 1);
    EXPECT_EQ(actions, std::vector<int>{SIGTERM});
    // A second SIGTERM would end the program at once.
    EXPECT_EQ(actionOf(SIGTERM), SIG_DFL);

    std::raise(SIGINT);
    pumpUntil(actions, 2);
    EXPECT_EQ(actions, (std::vector<int>{SIGTERM, SIGINT}));
    EXPECT_EQ(TerminationSignals::received(), SIGTERM); // the first one received

    // The ignored signal stays ignored: raising it does nothing.
    EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    std::raise(SIGHUP);
    QCoreApplication::processEvents();
    EXPECT_EQ(actions.size(), 2u);

    TerminationSignals::uninstall();
    EXPECT_EQ(actionOf(SIGINT), SIG_DFL);
    EXPECT_STREQ(TerminationSignals::name(SIGHUP), "SIGHUP");
    std::signal(SIGTERM, startedTerm);
    std::signal(SIGINT, startedInt);
    std::signal(SIGHUP, startedHup);
}
