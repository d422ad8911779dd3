#pragma once
// The one QApplication of the widget tests, helpers to drive the manual main queue, and grabs.

#include <string>

#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

class QWidget;

namespace orvella::test {

// Creates the application on first use (headless: QT_QPA_PLATFORM=offscreen).
void ensureApplication();

// A test whose fixture members may be widgets: the application exists before them.
class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() { ensureApplication(); }
};

// Moves the manual main queue's clock forward, running what falls due.
void advanceMainQueue(double seconds);
// Runs what is due on the main queue now, and Qt's pending events.
void drainMainQueue();

// Types the text into the widget key by key, as QTest::keyClicks does, also where it is not ASCII
// ("紀元前44/03/15"), which QTest::keyClicks cannot type.
void typeText(QWidget* widget, const QString& text);

// Renders the widget (with its children) to an image.
QImage grabWidget(QWidget* widget);
// Writes the image to <build>/tests/ui/grabs/<name>.png and returns the path.
std::string saveGrab(const QImage& image, const std::string& name);
// WCAG's contrast ratio of the text in an area of an image against its background: the pixel farthest in
// luminance from the area's median one (the background: text covers little of it) against that median.
double textContrast(const QImage& image, const QRect& area);
// Grabs the widget in the normal and in the red palette (<name>-regular.png, <name>-redMode.png) and
// leaves the normal palette on.
void saveGrabsInBothPalettes(QWidget* widget, const std::string& name);

} // namespace orvella::test
