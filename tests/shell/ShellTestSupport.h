#pragma once

#include <functional>

namespace orvella::test {

// A QApplication on the offscreen platform for the whole test run, with two screens: "normal" (the
// primary, 96 dots per inch) and "dense" (192).
void ensureApplication();
// Steps the manual main queue (and Qt's own events) until the condition holds or `seconds` of real
// time have passed; true when it holds.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 60);
// Moves the manual main queue's clock on, running what comes due.
void advanceMainQueue(double seconds);

} // namespace orvella::test
