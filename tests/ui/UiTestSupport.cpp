#include "UiTestSupport.h"

#include <filesystem>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/DispatchQueue.h"
#include "platform/Styles.h"

namespace orvella::test {

void ensureApplication() {
    if (QApplication::instance()) return;
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvella_ui_tests";
    static char* argv[] = {name, nullptr};
    // Lives for the whole test run; never destroyed, so no widget outlives it.
    new QApplication(argc, argv);
}

void advanceMainQueue(double seconds) {
    if (auto* q = manualMainQueue()) q->advance(seconds);
    QCoreApplication::processEvents();
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void drainMainQueue() {
    if (auto* q = manualMainQueue()) q->runPending();
    QCoreApplication::processEvents();
}

QImage grabWidget(QWidget* widget) {
    return widget->grab().toImage();
}

std::string saveGrab(const QImage& image, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(dir);
    std::filesystem::path path = dir / (name + ".png");
    image.save(QString::fromStdString(path.string()));
    return path.string();
}

} // namespace orvella::test

namespace orvella::test {

void saveGrabsInBothPalettes(QWidget* widget, const std::string& name) {
    Styles::setUseRedMode(false);
    saveGrab(grabWidget(widget), name + "-regular");
    Styles::setUseRedMode(true);
    saveGrab(grabWidget(widget), name + "-redMode");
    Styles::setUseRedMode(false);
}

} // namespace orvella::test
