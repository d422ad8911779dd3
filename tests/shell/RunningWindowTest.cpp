#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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

// A client of the socket at `path` that connects, sends `said` and then nothing more; true when the window
// hangs up on it (within `seconds`), false when it is still connected then or could not connect.
bool hungUpOn(const std::filesystem::path& path, const std::string& said, double seconds) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bool hungUp = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        (said.empty() || write(fd, said.data(), said.size()) == static_cast<ssize_t>(said.size()))) {
        pollfd watched{fd, POLLIN, 0};
        char byte = 0;
        // An end of file (or a reset) is the hang-up; the window answers nothing to these clients.
        hungUp = poll(&watched, 1, static_cast<int>(seconds * 1000)) == 1 && read(fd, &byte, 1) <= 0;
    }
    close(fd);
    return hungUp;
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

// A client that connects and says nothing, or only part of the request, is hung up on after a while of
// its own: the window's descriptors are not held by clients that never finish asking (far fewer of them
// than push out the oldest).
TEST(RunningWindow, AClientThatNeverFinishesAskingIsHungUpOn) {
    test::ensureApplication();
    test::TempDir folder;
    QWidget window;
    listenForRaiseRequests(folder.path(), [&] { return &window; });
    const auto path = folder.path() / kRunningWindowSocketName;
    for (const std::string said : {"", "rai"}) {
        SCOPED_TRACE("said \"" + said + "\"");
        std::atomic<bool> done{false};
        bool hungUp = false;
        // Only a guard against a hang, far beyond the window's limit.
        std::thread client([&] {
            hungUp = hungUpOn(path, said, 30);
            done = true;
        });
        test::pumpUntil([&] { return done.load(); }, 45);
        client.join();
        EXPECT_TRUE(hungUp);
    }
    // The window still answers a whole request afterwards.
    EXPECT_TRUE(askWhilePumping(folder.path()));
    stopListeningForRaiseRequests();
}
