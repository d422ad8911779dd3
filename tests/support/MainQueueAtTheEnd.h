#pragma once
// The end of a test run as the program's own end: what still waits on the main queue goes once the last
// test is over, while the application made for the tests exists. A waiting task may hold a widget, and
// the queue itself lives until static destruction, after Qt's own state, where no widget can go.

#include <gtest/gtest.h>

#include "platform/DispatchQueue.h"

namespace orvella::test {

// Called where a test program makes its application; the main queue is emptied once, after the last test
// (GoogleTest tears its environments down before the program's end, in reverse order of their adding).
inline void emptyMainQueueAtTheEnd() {
    struct Emptied : ::testing::Environment {
        void TearDown() override { emptyMainQueue(); }
    };
    static const bool added = (::testing::AddGlobalTestEnvironment(new Emptied), true);
    (void)added;
}

} // namespace orvella::test
