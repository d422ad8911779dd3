#pragma once
// A GUI application for tests that draw text pictures or use other Qt Gui classes: made once, on the
// off-screen platform unless the environment names another.

#include <QGuiApplication>
#include <cstdlib>

namespace orvella::test {

inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "orvella_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace orvella::test
