// The slider: its value held within the range, a user's drag or key sending valueChanged at each change,
// a value set in code sending nothing, and the thumb's travel between the track's ends.

#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "UiTestSupport.h"
#include "ui/kit/Slider.h"

using namespace orvella;
using namespace orvella::test;

namespace {

class SliderTest : public WidgetTest {};

void mouse(QWidget* widget, QEvent::Type type, double x) {
    const QPointF point(x, widget->height() / 2.0);
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(SliderTest, ValueStaysInTheRangeAndCodeSendsNothing) {
    ui::Slider slider;
    int sent = 0;
    slider.addAction(ui::ControlEvent::valueChanged, [&] { ++sent; });
    slider.setMinimumValue(-2);
    slider.setMaximumValue(3);
    slider.setValue(1.25f);
    EXPECT_FLOAT_EQ(slider.value(), 1.25f);
    slider.setValue(7);
    EXPECT_FLOAT_EQ(slider.value(), 3);
    slider.setValue(-9);
    EXPECT_FLOAT_EQ(slider.value(), -2);
    slider.setValue(std::nanf("")); // ignored
    EXPECT_FLOAT_EQ(slider.value(), -2);
    // Narrowing the range pulls the value in; a minimum above the maximum raises the maximum.
    slider.setMinimumValue(0);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    slider.setMinimumValue(5);
    EXPECT_FLOAT_EQ(slider.maximumValue(), 5);
    EXPECT_FLOAT_EQ(slider.value(), 5);
    EXPECT_EQ(sent, 0);
}

TEST_F(SliderTest, DragsAndKeysSendEachChange) {
    ui::Slider slider;
    slider.resize(231, 31);
    slider.setMinimumValue(-1);
    slider.setMaximumValue(3);
    slider.setValue(0);
    std::vector<float> values;
    slider.addAction(ui::ControlEvent::valueChanged, [&] { values.push_back(slider.value()); });

    // The thumb's centre travels from x = r + 1 to width - r - 1 (r = 13.5 here: 14.5 to 216.5).
    EXPECT_DOUBLE_EQ(slider.positionOf(-1), 14.5);
    EXPECT_DOUBLE_EQ(slider.positionOf(3), 216.5);
    EXPECT_FLOAT_EQ(slider.valueAt(115.5), 1);
    EXPECT_FLOAT_EQ(slider.valueAt(0), -1);
    EXPECT_FLOAT_EQ(slider.valueAt(1000), 3);

    mouse(&slider, QEvent::MouseButtonPress, 115.5);
    mouse(&slider, QEvent::MouseMove, 216.5);
    mouse(&slider, QEvent::MouseMove, 500); // held at the end: no change, nothing sent
    mouse(&slider, QEvent::MouseButtonRelease, 500);
    EXPECT_EQ(values, (std::vector<float>{1, 3}));
    mouse(&slider, QEvent::MouseMove, 14.5); // no button held
    EXPECT_FLOAT_EQ(slider.value(), 3);

    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&slider, &left);
    EXPECT_FLOAT_EQ(slider.value(), 2.8f);
    EXPECT_EQ(values.size(), 3u);
    saveGrabsInBothPalettes(&slider, "Slider");
}
