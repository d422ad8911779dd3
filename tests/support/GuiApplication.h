#pragma once
// A GUI application for tests that draw text pictures or use other Qt Gui classes: made once, on the
// off-screen platform unless the environment names another. Where the test program links Qt Widgets it
// is a QApplication, so the widget tests that run after it in the same process find the one they need.

#include <QGuiApplication>
#include <cstdlib>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

#include "MainQueueAtTheEnd.h"

namespace orvella::test {

inline void ensureGuiApplication() {
    emptyMainQueueAtTheEnd();
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvella_tests";
    static char* argv[] = {name, nullptr};
#ifdef QT_WIDGETS_LIB
    static QGuiApplication* app = new QApplication(argc, argv);
#else
    static QGuiApplication* app = new QGuiApplication(argc, argv);
#endif
    (void)app;
}

} // namespace orvella::test
