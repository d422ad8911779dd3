#include <sstream>

#include <gtest/gtest.h>

#include "foundation/Logger.h"

using namespace orvella;

namespace {
struct Capture {
    std::ostringstream out;
    Capture() { Logger::shared().setOutput(&out); }
    ~Capture() { Logger::shared().setOutput(&std::cout); }
};
} // namespace

TEST(Logger, LevelsAndFormat) {
    Capture c;
    Logger& log = Logger::shared();
    log.log(LogLevel::debug, "hidden", "/a/b.cpp", 1);
    EXPECT_EQ(c.out.str(), "");
    log.log(LogLevel::warning, "first\n\nsecond", "/src/sky/Star.swift.cpp", 71);
    EXPECT_EQ(c.out.str(),
              "\u26A0\uFE0F Star.swift.cpp (71): first\n\u26A0\uFE0F Star.swift.cpp (71): second\n");
}

TEST(Logger, EmptyAndAbsentMessages) {
    Capture c;
    Logger::shared().log(LogLevel::error, "", "x.cpp", 2);
    Logger::shared().log(LogLevel::error, "\n\n", "x.cpp", 2);
    EXPECT_EQ(c.out.str(), "");
    Logger::shared().log(LogLevel::info, std::nullopt, "dir/x.cpp", 3);
    EXPECT_EQ(c.out.str(), "\u2139\uFE0F x.cpp (3): nil\n");
}

TEST(Logger, MarksAndOrdering) {
    EXPECT_STREQ(Logger::mark(LogLevel::debug), "\U0001F4C4 [debug] ");
    EXPECT_EQ(std::string(Logger::mark(LogLevel::debug)).size(), 13u);
    EXPECT_STREQ(Logger::mark(LogLevel::success), "\u2705");
    EXPECT_STREQ(Logger::mark(LogLevel::error), "\U0001F6D1");
    EXPECT_LT(LogLevel::debug, LogLevel::info);
    EXPECT_GT(LogLevel::error, LogLevel::warning);

    Capture c;
    Logger::shared().level = LogLevel::debug;
    Logger::shared().log(LogLevel::debug, "d", "f.cpp", 9);
    Logger::shared().level = LogLevel::info;
    EXPECT_EQ(c.out.str(), "\U0001F4C4 [debug]  f.cpp (9): d\n");
}

TEST(Logger, ControlCharactersAreWrittenAsEscapes) {
    // A name from a feed that would clear the terminal, return to the line's start and ring the bell.
    Capture c;
    Logger::shared().log(LogLevel::error, "Couldn't load object named C/2026\x1b[2J\rX1\x07\x7f\tend",
                         "x.cpp", 4);
    EXPECT_EQ(c.out.str(),
              "\U0001F6D1 x.cpp (4): Couldn't load object named C/2026\\x1b[2J\\x0dX1\\x07\\x7f\tend\n");
}
