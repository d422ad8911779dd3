#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/Logger.h"

using namespace orvella;

namespace {
struct Capture {
    std::ostringstream out;
    std::ostream* saved = Logger::shared().output();
    Capture() { Logger::shared().setOutput(&out); }
    ~Capture() { Logger::shared().setOutput(saved); }
};
} // namespace

TEST(Logger, LevelsAndFormat) {
    Capture c;
    Logger& log = Logger::shared();
    log.log(LogLevel::debug, "hidden", "/a/b.cpp", 1);
    EXPECT_EQ(c.out.str(), "");
    log.log(LogLevel::warning, "first\n\nsecond", "/src/sky/Star.swift.cpp", 71);
    EXPECT_EQ(c.out.str(), "[warning] Star.swift.cpp (71): first\n[warning] Star.swift.cpp (71): second\n");
}

TEST(Logger, EmptyAndAbsentMessages) {
    Capture c;
    Logger::shared().log(LogLevel::error, "", "x.cpp", 2);
    Logger::shared().log(LogLevel::error, "\n\n", "x.cpp", 2);
    EXPECT_EQ(c.out.str(), "");
    Logger::shared().log(LogLevel::info, std::nullopt, "dir/x.cpp", 3);
    EXPECT_EQ(c.out.str(), "[info] x.cpp (3): nil\n");
}

TEST(Logger, MarksAndOrdering) {
    // Plain words: no pictographs for a terminal or a log file to mangle.
    EXPECT_STREQ(Logger::mark(LogLevel::debug), "[debug]");
    EXPECT_STREQ(Logger::mark(LogLevel::info), "[info]");
    EXPECT_STREQ(Logger::mark(LogLevel::success), "[success]");
    EXPECT_STREQ(Logger::mark(LogLevel::warning), "[warning]");
    EXPECT_STREQ(Logger::mark(LogLevel::error), "[error]");
    EXPECT_LT(LogLevel::debug, LogLevel::info);
    EXPECT_GT(LogLevel::error, LogLevel::warning);

    Capture c;
    Logger::shared().level = LogLevel::debug;
    Logger::shared().log(LogLevel::debug, "d", "f.cpp", 9);
    Logger::shared().level = LogLevel::info;
    EXPECT_EQ(c.out.str(), "[debug] f.cpp (9): d\n");
}

TEST(Logger, ControlCharactersAreWrittenAsEscapes) {
    // A name from a feed that would clear the terminal, return to the line's start and ring the bell.
    Capture c;
    Logger::shared().log(LogLevel::error, "Couldn't load object named C/2026\x1b[2J\rX1\x07\x7f\tend",
                         "x.cpp", 4);
    EXPECT_EQ(c.out.str(),
              "[error] x.cpp (4): Couldn't load object named C/2026\\x1b[2J\\x0dX1\\x07\\x7f\tend\n");
}

// Lines go to standard error, standard output staying the program's own (a benchmark's JSON); a run of the
// program prints warnings and errors, and everything when asked to be verbose.
TEST(Logger, StandardErrorAndTheLevelOfARun) {
    EXPECT_EQ(Logger::shared().output(), &std::cerr);
    EXPECT_EQ(Logger::levelForRun(false), LogLevel::warning);
    EXPECT_EQ(Logger::levelForRun(true), LogLevel::debug);
}
