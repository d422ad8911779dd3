#include <gtest/gtest.h>

#include <QApplication>

#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include "UiTestSupport.h"
#include "platform/Styles.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/Slider.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"
#include "ui/kit/Window.h"

using namespace orvella;

namespace {

// Pixels whose green or blue is above a tenth of their red (one unit of rounding allowed).
int colourLeaks(const QImage& grab) {
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    int leaks = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            leaks += 10 * qGreen(p) > qRed(p) + 10 || 10 * qBlue(p) > qRed(p) + 10;
        }
    return leaks;
}

class AppearanceTest : public test::WidgetTest {
protected:
    ~AppearanceTest() override { Styles::setUseRedMode(false); }
    void setRed(bool on) {
        Styles::setUseRedMode(on);
        test::drainMainQueue();
    }
};

} // namespace

TEST_F(AppearanceTest, ColoursAreRedOfTheirBrightnessOnlyInNightVision) {
    const QColor white(255, 255, 255), lavender(0xa0, 0xa0, 0xd7), blue(10, 132, 255, 128);
    setRed(false);
    EXPECT_EQ(ui::shownColor(lavender), lavender);
    setRed(true);
    const std::pair<QColor, QColor> cases[] = {
        {white, QColor(255, 0, 0)},
        {QColor(0x9b, 0x9b, 0x9b), QColor(0x9b, 0, 0)}, // a grey: its own level
        {lavender, QColor(0xa6, 0, 0)},                 // the larger of red and luminance
        {QColor(255, 0, 0), QColor(255, 0, 0)},         // red stays
        {blue, QColor(110, 0, 0, 128)},                 // a blue link stays visible, alpha kept
        {ui::systemTint(), QColor(255, 0, 0)},          // the kit's tint: the palette's brightest
        {QColor(0, 0, 0), QColor(0, 0, 0)},
    };
    for (const auto& [colour, shown] : cases)
        EXPECT_EQ(ui::shownColor(colour), shown) << colour.name().toStdString();
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage shown = ui::shownImage(picture).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixel(0, 0), qRgba(150, 0, 0, 255));
    EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 0);
    EXPECT_EQ(
        ui::shownStyleSheet("QLineEdit { background: rgba(255,255,255,30); color: white; border: 1px solid "
                            "#3a3a3c; }"),
        "QLineEdit { background: rgba(255,0,0,30); color: rgba(255,0,0,255); border: 1px solid "
        "rgba(58,0,0,255); }");
}

TEST_F(AppearanceTest, EveryKindOfWidgetTurnsRedAndComesBackExactly) {
    ui::Window window; // follows the style
    window.resize(300, 200);
    auto* label = new ui::Label(&window);
    label->setText("White text");
    label->setTextColor(Qt::white);
    label->setGeometry(10, 10, 150, 30);
    auto* button = new ui::Button(&window);
    button->setTitle("Go");
    button->setTitleColor(QColor(10, 132, 255));
    button->setGeometry(10, 50, 80, 30);
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(QColor(40, 200, 60));
    auto* picture = new ui::ImageView(green, &window);
    picture->setGeometry(100, 50, 40, 40);
    auto* slider = new ui::Slider(&window);
    slider->setGeometry(10, 100, 200, 30);
    // A panel that paints a background of its own palette (set by its screen, not by the kit).
    auto* panel = new QWidget(&window);
    panel->setAutoFillBackground(true);
    QPalette tinted = panel->palette();
    tinted.setColor(QPalette::Window, QColor(10, 10, 14));
    panel->setPalette(tinted);
    panel->setGeometry(220, 10, 60, 60);
    // A field coloured by a style sheet, and rich text with colours of its own.
    auto* field = new QLineEdit("Field", &window);
    field->setStyleSheet("QLineEdit { background: #1c1c1e; color: white; border: 1px solid #3a3a3c; }");
    field->setGeometry(10, 140, 120, 24);
    auto* rich = new ui::Label(&window);
    rich->setTextFormat(Qt::RichText);
    rich->QLabel::setText("<span style=\"color: #9a9a9a;\"><b>Grey</b></span> and <i>blue</i>");
    rich->setTextColor(QColor(80, 80, 255));
    rich->setGeometry(140, 140, 150, 24);
    rich->setObjectName("rich");
    auto* emoji = new ui::Label(&window);
    emoji->setText("Berlin \U0001F1E9\U0001F1EA");
    emoji->setTextColor(QColor(128, 128, 128));
    emoji->setGeometry(10, 170, 150, 24);
    emoji->setObjectName("emoji");
    label->setObjectName("label");
    window.show();

    setRed(false);
    EXPECT_GT(colourLeaks(window.grab().toImage()), 500);
    setRed(true);
    const QImage red = window.grab().toImage();
    EXPECT_EQ(colourLeaks(red), 0);
    // Red text is still there, also where the text brings its own colours.
    for (QWidget* text : std::initializer_list<QWidget*>{label, rich, emoji}) {
        const QImage part = red.copy(text->geometry()).convertToFormat(QImage::Format_ARGB32);
        int lit = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                lit += qRed(part.pixel(x, y)) > 60;
        EXPECT_GT(lit, 20) << text->objectName().toStdString();
    }
    EXPECT_EQ(label->textColor(), QColor(Qt::white)); // the colour as set is kept
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // Made while night vision is on: red from its first showing.
    auto* late = new QWidget(&window);
    late->setAutoFillBackground(true);
    QPalette blue = late->palette();
    blue.setColor(QPalette::Window, QColor(0, 60, 200));
    late->setPalette(blue);
    late->setGeometry(220, 100, 60, 60);
    late->show();
    EXPECT_EQ(colourLeaks(window.grab().toImage()), 0);

    setRed(false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(10, 10, 14));
    EXPECT_EQ(late->palette().color(QPalette::Window), QColor(0, 60, 200));
    EXPECT_EQ(field->styleSheet(),
              "QLineEdit { background: #1c1c1e; color: white; border: 1px solid #3a3a3c; }");
}

// A field shown before night vision comes on: its caret (drawn by inverting what lies under it) and its
// clear button's icon turn red with the rest, and the normal look comes back as it was.
TEST_F(AppearanceTest, AFieldsCaretAndClearButtonTurnRed) {
    // A caret that does not blink, in every grab.
    struct SteadyCaret {
        int flashTime = QApplication::cursorFlashTime();
        SteadyCaret() { QApplication::setCursorFlashTime(0); }
        ~SteadyCaret() { QApplication::setCursorFlashTime(flashTime); }
    } steady;
    ui::Window window;
    window.resize(240, 60);
    auto* field = new QLineEdit("Typed", &window);
    field->setClearButtonEnabled(true);
    field->setGeometry(10, 10, 220, 30);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    test::drainMainQueue();
    ASSERT_TRUE(field->hasFocus());
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(field->pos());

    setRed(true);
    const QImage red = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(colourLeaks(red), 0);
    field->clearFocus();
    test::drainMainQueue();
    const QImage unfocused = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int caretPixels = 0;
    for (int y = caret.top(); y <= caret.bottom(); ++y)
        for (int x = caret.left(); x <= caret.right(); ++x)
            caretPixels += red.pixel(x, y) != unfocused.pixel(x, y);
    EXPECT_GE(caretPixels, 5) << "no caret in the grab";

    setRed(false);
    EXPECT_EQ(field->graphicsEffect(), nullptr);
}

// A label given a colour of the palette for night vision shows that colour there (with its text colour's
// alpha), made before the switch or during night vision, and its own colour again in the normal look.
TEST_F(AppearanceTest, ALabelsNightVisionColourComesFromThePalette) {
    ui::Window window;
    auto* before = new ui::Label(&window);
    before->setTextColor(QColor(128, 128, 128));
    before->setNightVisionTextColor(&AppStyle::brightest);
    EXPECT_EQ(before->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    setRed(true);
    EXPECT_EQ(before->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    auto* during = new ui::Label(&window);
    during->setTextColor(QColor(128, 128, 128, 200));
    during->setNightVisionTextColor(&AppStyle::primaryBright);
    EXPECT_EQ(during->palette().color(QPalette::WindowText), QColor(0xa0, 0, 0, 200));
    setRed(false);
    EXPECT_EQ(before->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(during->palette().color(QPalette::WindowText), QColor(128, 128, 128, 200));
}

namespace {

// One row with the destructive "Delete" a bookmark row offers.
struct DeletableRow : ui::TableViewDataSource, ui::TableViewDelegate {
    int numberOfRows(ui::TableView&, int) override { return 1; }
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath) override {
        ui::TableCell* cell = table.dequeueReusableCell("row");
        if (!cell) cell = new ui::TableCell(ui::CellStyle::defaultStyle, "row");
        cell->textLabel()->setText("Orion from the garden");
        cell->textLabel()->setTextColor(Qt::white);
        return cell;
    }
    std::vector<ui::ContextualAction> trailingSwipeActions(ui::TableView&, ui::IndexPath) override {
        return {
            ui::ContextualAction(ui::ContextualAction::Style::destructive, "Delete",
                                 [](ui::ContextualAction&, std::function<void(bool)> done) { done(true); })};
    }
};

} // namespace

// A row's "Delete" reads in both palettes, whether a swipe shows it over the row's end (white on the
// system's red, which night vision shows alike) or the row's context menu lists it: at least 3:1.
TEST_F(AppearanceTest, ARowsDeleteReadsInBothPalettes) {
    ui::Window window;
    window.resize(320, 200);
    auto* table = new ui::TableView(ui::TableView::Style::plain, &window);
    table->setGeometry(0, 0, 320, 200);
    DeletableRow row;
    table->setDataSource(&row);
    table->setDelegate(&row);
    table->reloadData();
    window.show();
    test::drainMainQueue();

    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        setRed(red);
        table->revealSwipeActions({0, 0});
        test::drainMainQueue();
        ASSERT_EQ(table->swipeActionButtons().size(), 1u);
        ui::Button* swiped = table->swipeActionButtons()[0];
        const QImage strip = test::grabWidget(swiped);
        test::saveGrab(strip, red ? "swipe-delete-redMode" : "swipe-delete-regular");
        const double swipeContrast = test::textContrast(strip, strip.rect());
        EXPECT_GE(swipeContrast, 3.0) << "the swiped row's Delete";
        table->hideSwipeActions();

        // The context menu: grabbed while it is open, then closed.
        double menuContrast = 0;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == "Delete") {
                    const QImage shot = test::grabWidget(menu);
                    test::saveGrab(shot, red ? "row-menu-redMode" : "row-menu-regular");
                    menuContrast = test::textContrast(shot, menu->actionGeometry(action));
                    seen = true;
                }
            menu->close();
        });
        table->showSwipeActions({0, 0}, window.mapToGlobal(QPoint(100, 20)));
        ASSERT_TRUE(seen) << "no context menu with Delete";
        EXPECT_GE(menuContrast, 3.0) << "the context menu's Delete";
    }
}
