#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "LogCapture.h"
#include "MarkedPressureFile.h"
#include "foundation/Logger.h"
#include "platform/PressureStallTrigger.h"

using namespace orvella;

namespace {

using test::LogCapture;
using test::MarkedPressureFile;

bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

// The source writes its trigger to the pressure file, with the NUL that ends it for the kernel, and each
// mark of the file is one warning: not one for as long as the mark stays.
TEST(PressureStallTrigger, WritesItsTriggerAndReportsEachEventOnce) {
    if (!MarkedPressureFile::markable()) GTEST_SKIP() << "no urgent bytes on local sockets here";
    MarkedPressureFile file;
    PressureStallTrigger trigger(PressureStallTrigger::kMemoryFile, PressureStallTrigger::kMemoryTrigger,
                                 file.opener());
    std::atomic<int> warnings = 0;
    trigger.start([&] { ++warnings; });
    ASSERT_TRUE(trigger.on());
    EXPECT_EQ(file.written(), std::string("some 150000 2000000", 20));

    ASSERT_TRUE(file.mark()) << std::strerror(errno);
    EXPECT_TRUE(waitUntil([&] { return warnings > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(warnings, 1);
    ASSERT_TRUE(file.mark()) << std::strerror(errno);
    EXPECT_TRUE(waitUntil([&] { return warnings > 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(warnings, 2);
}

// The kernel of this machine takes the program's trigger on its memory pressure file (where it has one
// and lets this user set triggers): the trigger's form is the kernel's.
TEST(PressureStallTrigger, TheKernelTakesTheMemoryTrigger) {
    if (!std::filesystem::exists(PressureStallTrigger::kMemoryFile)) GTEST_SKIP() << "no pressure files";
    LogCapture log;
    auto trigger = PressureStallTrigger::memory();
    trigger->start([] {});
    if (!trigger->on() && log.text().find("Permission denied") != std::string::npos)
        GTEST_SKIP() << "this user may set no trigger: " << log.text();
    EXPECT_TRUE(trigger->on()) << log.text();
    EXPECT_EQ(log.text(), "");
}

// A pressure file that is missing (an old kernel, or pressure stall information switched off), or one
// that refuses the trigger, leaves the source off: one informational line, no warning.
TEST(PressureStallTrigger, AnUnusablePressureFileLeavesTheSourceOff) {
    struct Case {
        std::string file, trigger, says;
    };
    const Case cases[] = {
        {"/nonexistent/pressure/memory", PressureStallTrigger::kMemoryTrigger,
         "Memory pressure trigger off: /nonexistent/pressure/memory: No such file or directory"},
        // A window shorter than the kernel allows anyone.
        {PressureStallTrigger::kMemoryFile, "some 150000 100000",
         "Memory pressure trigger off: /proc/pressure/memory refused \"some 150000 100000\": Invalid "
         "argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.trigger);
        // (Where this user may not write the real file, it is refused at opening, as the missing one is.)
        if (c.file == PressureStallTrigger::kMemoryFile && ::access(c.file.c_str(), W_OK) != 0) continue;
        LogCapture log;
        bool warned = false;
        {
            PressureStallTrigger trigger(c.file, c.trigger);
            trigger.start([&] { warned = true; });
            EXPECT_FALSE(trigger.on());
        }
        EXPECT_FALSE(warned);
        const std::string text = log.text();
        EXPECT_EQ(text.rfind("[info] ", 0), 0u) << text;
        EXPECT_NE(text.find(c.says + "\n"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}
