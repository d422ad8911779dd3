/*
 * Keeps a single QApplication for the widget tests, creating it headless on first use. It moves
 * the manual main queue forward in time or runs what is due on it, then processes Qt's pending
 * events. It also types text into widgets, renders widgets to images, measures text contrast
 * within an area of an image, and writes grabs as PNG files under the build tree, including one
 * pair per widget in both palettes.
 */
#include "UiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "MainQueueAtTheEnd.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"

namespace orvella::test {

void ensureApplication() {
    emptyMainQueueAtTheEnd();
    if (QApplication::instance()) return;
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because QApplication keeps referring to argc and argv for as long as it lives.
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
        // ASCII is sent through keyClick with a matching key; any other character goes out with an
        // unknown key and the character as the event's text.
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

double textContrast(const QImage& image, const QRect& area) {
    auto luminance = [](QRgb p) {
        auto linear = [](int c) {
            const double s = c / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
    };
    std::vector<double> shades;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            shades.push_back(luminance(image.pixel(x, y)));
    // An area that lies wholly outside the image gives 1, the ratio for no contrast.
    if (shades.empty()) return 1.0;
    std::sort(shades.begin(), shades.end());
    // Upper median for an even count; for example, four shades take index 2.
    const double background = shades[shades.size() / 2];
    const double text =
        shades.back() - background > background - shades.front() ? shades.back() : shades.front();
    // For example, text of luminance 1.0 on a background of 0.0 gives 1.05 / 0.05 = 21.
    return (std::max(text, background) + 0.05) / (std::min(text, background) + 0.05);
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
