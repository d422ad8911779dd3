#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <QWidget>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "shell/RunningWindow.h"

using namespace orvella;

namespace {

// A second start's question, asked from a thread of its own while this one runs the events that answer.
bool askWhilePumping(const std::filesystem::path& folder) {
    std::atomic<bool> done{false};
    bool answered = false;
    std::thread second([&] {
        answered = askRunningWindowToRaise(folder);
        done = true;
    });
    test::pumpUntil([&] { return done.load(); }, 10);
    second.join();
    return answered;
}

// A socket file at `path` that nobody listens on, as a run that crashed leaves it.
void leaveStaleSocket(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

} // namespace

TEST(RunningWindow, ASecondStartBringsTheMinimisedWindowForward) {
    test::ensureApplication();
    test::TempDir folder;
    EXPECT_FALSE(askRunningWindowToRaise(folder.path())) << "nobody runs yet";

    QWidget window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    leaveStaleSocket(folder.path() / kRunningWindowSocketName);
    listenForRaiseRequests(folder.path(), [&] { return &window; });
    EXPECT_EQ(std::filesystem::status(folder.path() / kRunningWindowSocketName).permissions() &
                  std::filesystem::perms::group_all,
              std::filesystem::perms::none)
        << "the socket is the user's alone";

    EXPECT_TRUE(askWhilePumping(folder.path()));
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window.isVisible());

    stopListeningForRaiseRequests();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / kRunningWindowSocketName));
    EXPECT_FALSE(askRunningWindowToRaise(folder.path()));
}

TEST(RunningWindow, AnythingButASocketAtTheNameIsLeftAlone) {
    test::ensureApplication();
    test::TempDir folder;
    const auto path = folder.path() / kRunningWindowSocketName;
    std::ofstream(path) << "the user's own";
    QWidget window;
    listenForRaiseRequests(folder.path(), [&] { return &window; });
    EXPECT_FALSE(askWhilePumping(folder.path()));
    stopListeningForRaiseRequests();
    EXPECT_EQ(test::readTextFile(path), "the user's own");
}
