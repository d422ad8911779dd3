#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "AlmanacTestSupport.h"
#include "ScreensUsageSupport.h"
#include "app/services/SoundPlayer.h"
#include "foundation/Formatting.h"
#include "foundation/Time.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"
#include "screens/AlmanacViewController.h"
#include "screens/MoonPhaseViewController.h"
#include "screens/RiseSetViewController.h"
#include "ui/DatePickerViewController.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/StackView.h"
#include "ui/kit/View.h"

using namespace orvella;
using namespace orvella::almanac_test;

namespace {

constexpr double kMinute = 1.0 / 1440;

struct Almanac : SkyScreenTest {
    // The label shows the published minute, give or take one (the tables round, the screen truncates).
    static void expectMinute(const ui::Label* label, double jdUTC) {
        auto f = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
        const std::set<std::string> accepted = {f->stringFromJulianDate(jdUTC - kMinute),
                                                f->stringFromJulianDate(jdUTC),
                                                f->stringFromJulianDate(jdUTC + kMinute)};
        EXPECT_TRUE(accepted.count(label->text())) << label->text() << " vs " << *accepted.rbegin();
    }
    // The label reads as the screen writes some moment within `seconds` of the reference (known to the
    // second).
    static void expectWithin(const ui::Label* label, double jdUTC, double seconds) {
        auto f = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
        const std::set<std::string> accepted = {f->stringFromJulianDate(jdUTC - seconds / 86400),
                                                f->stringFromJulianDate(jdUTC + seconds / 86400)};
        EXPECT_TRUE(accepted.count(label->text())) << label->text() << " vs " << *accepted.rbegin();
    }
    std::shared_ptr<AlmanacViewController> showAt(double jdUTC) {
        auto screen = std::make_shared<AlmanacViewController>();
        screen->view();
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        screen->dateChanged(dateFromJulianDate(jdUTC));
        return screen;
    }
};

} // namespace

// U.S. Naval Observatory, Washington DC (38.9 N, 77.0 W), 2025 June 21: sunrise 05:43 EDT, sunset
// 20:37 EDT, 14 h 54 min of daylight.
TEST_F(Almanac, SunOfWashingtonAtTheSolstice) {
    TimeZoneScope zone("America/New_York");
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 16)); // noon EDT
    expectMinute(screen->sunRiseValue, julianDateUTC(2025, 6, 21, 9, 43));
    expectMinute(screen->sunsetValue, julianDateUTC(2025, 6, 22, 0, 37));
    EXPECT_EQ(screen->dateLabel->text(), "June 21, 2025");
    // The published length is to the minute: within half a minute of 14 h 54 min.
    int hours = 0, minutes = 0, seconds = 0;
    ASSERT_EQ(std::sscanf(screen->dayLengthValue->text().c_str(), "%dh %dm %ds", &hours, &minutes, &seconds),
              3)
        << screen->dayLengthValue->text();
    EXPECT_NEAR(hours * 3600 + minutes * 60 + seconds, 14 * 3600 + 54 * 60, 30)
        << screen->dayLengthValue->text();
    screen->view()->resize(420, 900);
    saveGrab(screen->view(), "almanac-washington-2025-06-21");
}

// Washington DC (38.91 N, 77.04 W), 2026 February 13 (EST). The times are the Sun's centre at -6, -12
// and -18 degrees, geometric, and its meridian passage, computed independently with ERFA as in
// tests/sky/AlmanacHorizonTest.cpp: civil twilight 06:34:19 and 18:10:50, nautical 06:03:01 and
// 18:42:09, astronomical 05:32:04 and 19:13:08, transit 12:22:18 (the equation of time is -14 min 10 s
// that day, the mean noon of the longitude 12:08:10). Each label reads as a moment within 20 seconds
// of its reference: a search in Terrestrial Time (69 s late) or an altitude with refraction (minutes)
// shows other minutes.
TEST_F(Almanac, TwilightsOfWashingtonInFebruary) {
    TimeZoneScope zone("America/New_York");
    placeObserver(38.91, -77.04);
    auto screen = showAt(julianDateUTC(2026, 2, 13, 17));
    auto at = [](int h, int m, int s) { return julianDateUTC(2026, 2, 13, h + 5, m) + s / 86400.0; };
    expectWithin(screen->civilTwilightDawn, at(6, 34, 19), 20);
    expectWithin(screen->civilTwilightDusk, at(18, 10, 50), 20);
    expectWithin(screen->nauticalTwilightDawn, at(6, 3, 1), 20);
    expectWithin(screen->nauticalTwilightDusk, at(18, 42, 9), 20);
    expectWithin(screen->astronomicalTwilightDawn, at(5, 32, 4), 20);
    expectWithin(screen->astronomicalTwilightDusk, at(19, 13, 8), 20);
    expectWithin(screen->transitValue, at(12, 22, 18), 20);
}

// Beyond the polar circle at midsummer the Sun neither rises nor sets; at London the sky never gets dark
// enough for astronomical twilight in June.
TEST_F(Almanac, MissingEventsShowADash) {
    placeObserver(69.65, 18.96); // Tromsø
    auto screen = showAt(julianDateUTC(2025, 6, 21, 12));
    EXPECT_EQ(screen->sunRiseValue->text(), "-");
    EXPECT_EQ(screen->sunsetValue->text(), "-");
    EXPECT_EQ(screen->dayLengthValue->text(), "-");
    EXPECT_NE(screen->transitValue->text(), "-");

    placeObserver(51.48, 0.0);
    screen->update();
    EXPECT_EQ(screen->astronomicalTwilightDawn->text(), "-");
    EXPECT_EQ(screen->astronomicalTwilightDusk->text(), "-");
    EXPECT_NE(screen->sunRiseValue->text(), "-");
}

// Almanacs (the U.S. Naval Observatory's among them) time moonrise and moonset alike by the upper limb
// on the horizon with refraction: the centre 0.8 degree down. At the minutes the Moon's row shows, the
// Moon stands there both when rising and when setting.
TEST_F(Almanac, MoonRowRisesAndSetsAtTheSameAltitude) {
    TimeZoneScope zone("America/New_York");
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 16)); // noon EDT; moonrise about 2 a.m., moonset 5 p.m.
    const auto rows = screen->planetTableRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0][0], "Moon");
    auto f = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    const double midnight = julianDateUTC(2025, 6, 21, 4);
    auto minuteShown = [&](const std::string& text) {
        for (int m = 0; m < 1440; ++m)
            if (f->stringFromJulianDate(midnight + m * kMinute) == text) return midnight + m * kMinute;
        return kNoDate;
    };
    for (const std::string& shown : {rows[0][1], rows[0][3]}) {
        const double t = minuteShown(shown);
        ASSERT_NE(t, kNoDate) << shown;
        const double altitude =
            MovingObject::moon()->altitudeAtLocation(*Location::current(), t + kMinute / 2);
        EXPECT_NEAR(altitude / kDeg, -0.8, 0.3) << shown;
    }
}

// Sydney (33.87 S, 151.21 E) seen from a computer on UTC: the almanac's day, 2026 December 15 UTC,
// begins at 11:00 in Sydney, so its sunrise (18:39 UTC) comes after its sunset (09:00 UTC). The day
// length is still that of the daylight from the sunrise to the next sunset, the same span as Sydney's
// own calendar day of December 16 (13:00 to 13:00 UTC) shows.
TEST_F(Almanac, DayLengthOfADayAcrossTheComputersMidnight) {
    TimeZoneScope zone("UTC");
    placeObserver(-33.87, 151.21);
    auto screen = showAt(julianDateUTC(2026, 12, 15, 12));
    ASSERT_NE(screen->sunRiseValue->text(), "-");
    ASSERT_NE(screen->sunsetValue->text(), "-");
    auto sun = Star::getSun();
    const double localDay = julianDateUTC(2026, 12, 15, 13);
    const double rise = sun->almanacRiseTimeAtLocation(*Location::current(), localDay, localDay + 1);
    const double set = sun->almanacSetTimeAtLocation(*Location::current(), localDay, localDay + 1);
    ASSERT_LT(rise, set);
    std::string expected = durationString(set - rise);
    expected.erase(0, expected.find_first_not_of(' '));
    EXPECT_EQ(screen->dayLengthValue->text(), expected);
    EXPECT_TRUE(expected.starts_with("14h ")) << expected;
}

// The almanac's times are the computer's local times: with the place in Tokyo and the computer in London,
// every time names the computer's zone; with the place in London, none does.
TEST_F(Almanac, TimesNameTheComputersZoneWhenThePlaceLiesInAnother) {
    TimeZoneScope zone("Europe/London");
    const double noon = julianDateUTC(2026, 12, 15, 12);
    const struct {
        double latitude, longitude;
        bool named;
    } cases[] = {{35.69, 139.69, true}, {51.51, -0.13, false}};
    for (const auto& c : cases) {
        placeObserver(c.latitude, c.longitude);
        auto screen = showAt(noon);
        std::vector<std::string> times = {screen->sunRiseValue->text(), screen->transitValue->text(),
                                          screen->sunsetValue->text(), screen->civilTwilightDawn->text()};
        for (const auto& row : screen->planetTableRows())
            for (int i : {1, 2, 3})
                if (row[i] != "-") times.push_back(row[i]);
        ASSERT_GE(times.size(), 10u);
        for (const std::string& time : times)
            EXPECT_EQ(time.ends_with(" GMT"), c.named) << time << " at latitude " << c.latitude;
    }
}

// The almanac's table and the Moon's and a planet's own rise/set panel and page time their rises and
// sets alike, to the minute. (The device's zone, UTC, as the panels' shared time formatter keeps the
// zone it was made in.)
TEST_F(Almanac, TableAgreesWithTheRiseSetPanels) {
    placeObserver(38.9, -77.0);
    const double noon = julianDateUTC(2026, 12, 15, 17);
    auto screen = showAt(noon);
    const auto rows = screen->planetTableRows();
    ASSERT_GE(rows.size(), 5u);
    for (std::size_t i : {std::size_t(0), std::size_t(4)}) {
        auto object = std::dynamic_pointer_cast<MovingObject>(i == 0 ? MovingObject::moon()
                                                                     : CelestialObject::findByUniqueId("p5"));
        ASSERT_TRUE(object);
        ASSERT_EQ(rows[i][0], object->name());
        auto panel = std::make_shared<RiseSetViewController>();
        panel->object = object;
        panel->view();
        panel->update(noon, Location::current());
        EXPECT_EQ(panel->riseLabel->text(), rows[i][1]) << object->name();
        EXPECT_EQ(panel->setLabel->text(), rows[i][3]) << object->name();
    }
}

// The Moon leads the table, the home planet is never in it, and updates never duplicate rows.
TEST_F(Almanac, PlanetTable) {
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 12));
    auto rows = screen->planetTableRows();
    ASSERT_EQ(rows.size(), MovingObject::planets().size()); // the Moon in place of the Earth
    EXPECT_EQ(rows[0][0], "Moon");
    for (const auto& row : rows)
        EXPECT_NE(row[0], "Earth");
    EXPECT_EQ(rows[1][0], "Mercury");
    screen->update();
    screen->selectTomorrow();
    EXPECT_EQ(screen->planetTableRows().size(), rows.size());
    // The headings stay above the rows.
    EXPECT_EQ(screen->planetNameStack->arrangedSubviews().size(), 2u);
}

// Stepping a day forwards and back returns to the first day at its midnight, with one click per step;
// the Moon's values then refer to midnight.
TEST_F(Almanac, DaySteps) {
    TimeZoneScope zone("America/New_York");
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 19, 30)); // 15:30 EDT
    const std::size_t sounds = SoundPlayer::shared().requestCount();
    const std::string firstDay = screen->dateLabel->text();
    const std::string sunrise = screen->sunRiseValue->text();
    const std::string afternoonAge = screen->moonAgeValue->text();
    screen->selectTomorrow();
    EXPECT_EQ(screen->dateLabel->text(), "June 22, 2025");
    EXPECT_NEAR(julianDate(*screen->date), julianDateUTC(2025, 6, 22, 4), 1e-9);
    screen->selectYesterday();
    EXPECT_EQ(screen->dateLabel->text(), firstDay);
    EXPECT_EQ(screen->sunRiseValue->text(), sunrise);
    EXPECT_NEAR(julianDate(*screen->date), julianDateUTC(2025, 6, 21, 4), 1e-9); // midnight EDT
    EXPECT_NE(screen->moonAgeValue->text(), afternoonAge);
    EXPECT_EQ(SoundPlayer::shared().requestCount() - sounds, 2u);
}

// At the full moon of 2025 February 12, 13:53 UT (USNO), the Moon is fully lit and about half a
// lunation old.
TEST_F(Almanac, MoonAtFullMoon) {
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 2, 12, 13, 53));
    EXPECT_TRUE(screen->moonPhaseValue->text().starts_with("Full Moon")) << screen->moonPhaseValue->text();
    EXPECT_TRUE(screen->moonIlluminationValue->text().starts_with("99.") ||
                screen->moonIlluminationValue->text() == "100.0%")
        << screen->moonIlluminationValue->text();
    EXPECT_TRUE(screen->moonAgeValue->text().starts_with("14.") ||
                screen->moonAgeValue->text().starts_with("15."))
        << screen->moonAgeValue->text();
    EXPECT_TRUE(screen->moonAgeValue->text().ends_with(" days"));
}

// Every appearance reports one opening.
TEST_F(Almanac, OneUsageReportPerAppearance) {
    int opened = 0;
    const auto application = AlmanacViewController::openedHandler();
    AlmanacViewController::openedHandler() = [&] { ++opened; };
    auto screen = std::make_shared<AlmanacViewController>();
    for (int i = 0; i < 3; ++i) {
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(screen->title(), "Almanac");
    AlmanacViewController::openedHandler() = application;
}

// The application's own wiring: each appearance sends one "openedAlmanac" message through the shared
// client made from the settings, received and decrypted on a loopback socket.
TEST_F(Almanac, EachAppearanceSendsOneOpenedAlmanacMessage) {
    placeObserver(38.9, -77.0);
    test::UsageCollector collector;
    auto screen = std::make_shared<AlmanacViewController>();
    for (int i = 0; i < 2; ++i) {
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
    }
    for (int i = 0; i < 2; ++i) {
        auto message = collector.receive();
        ASSERT_TRUE(message) << "message " << i;
        EXPECT_TRUE(message->openedalmanac());
        EXPECT_EQ(analyticsMessageKind(*message), "openedAlmanac");
        EXPECT_EQ(message->clientid(), "ff");
    }
    EXPECT_FALSE(collector.receive(0.3)); // one per appearance, nothing more
}

// A tap on either day button clicks through the application's player whatever the sound setting says:
// with the setting off the click is still played (or silent on a machine with no audio output), never
// "off" as the other interface sounds are.
TEST_F(Almanac, DayStepClicksWhateverTheSoundSetting) {
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 16));
    const bool savedSound = soundFlag;
    for (bool setting : {false, true}) {
        SCOPED_TRACE(setting ? "sound on" : "sound off");
        soundFlag = setting;
        for (ui::Button* button : {screen->tomorrowButton, screen->yesterdayButton}) {
            const std::size_t before = SoundPlayer::shared().requestCount();
            button->sendActions(ui::ControlEvent::touchUpInside);
            EXPECT_EQ(SoundPlayer::shared().requestCount(), before + 1);
            const auto& request = SoundPlayer::shared().lastRequest();
            ASSERT_TRUE(request);
            EXPECT_EQ(request->name, "select");
            EXPECT_NE(request->outcome, SoundPlayer::Outcome::off);
            EXPECT_NE(request->outcome, SoundPlayer::Outcome::missing);
        }
    }
    // The same player, asked for an ordinary interface sound, obeys the setting.
    soundFlag = false;
    EXPECT_EQ(SoundPlayer::shared().play("select"), SoundPlayer::Outcome::off);
    soundFlag = savedSound;
}

// The date button offers a picker whose choice becomes the shown moment (without a click); the Moon's
// picture opens the lunar calendar.
TEST_F(Almanac, DatePickerAndLunarCalendar) {
    placeObserver(38.9, -77.0);
    auto screen = std::make_shared<AlmanacViewController>();
    const std::size_t sounds = SoundPlayer::shared().requestCount();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view();
    navigation->beginAppearanceTransition(true, false);
    navigation->endAppearanceTransition();
    screen->dateButton->sendActions(ui::ControlEvent::touchUpInside);
    auto* picker = dynamic_cast<DatePickerViewController*>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    const Date chosen = dateFromJulianDate(julianDateUTC(2025, 6, 21, 16));
    picker->date = chosen;
    picker->doneTapped();
    if (auto* q = manualMainQueue()) q->advance(2);
    ASSERT_TRUE(screen->date);
    EXPECT_EQ(*screen->date, chosen);
    EXPECT_EQ(screen->dateLabel->text(), "June 21, 2025");
    EXPECT_EQ(SoundPlayer::shared().requestCount(), sounds); // no click

    screen->moonPhaseButton->sendActions(ui::ControlEvent::touchUpInside);
    if (auto* q = manualMainQueue()) q->advance(2);
    EXPECT_TRUE(dynamic_cast<MoonPhaseViewController*>(navigation->topViewController()));
}

// The almanac has the screens' background: black, with the background picture as its rearmost view
// filling it, and the picture shows through the scrolling page wherever the page has no text (the lower
// part of a window-sized screen).
TEST_F(Almanac, ShowsTheScreensBackground) {
    placeObserver(38.9, -77.0);
    auto screen = showAt(julianDateUTC(2025, 6, 21, 12));
    QWidget* view = screen->view();
    view->resize(1400, 1000);
    view->show();
    QApplication::processEvents();
    auto* rearmost = qobject_cast<QWidget*>(view->children().value(0));
    ASSERT_TRUE(rearmost);
    const std::unique_ptr<QWidget> picture(backgroundImageView());
    EXPECT_EQ(typeid(*rearmost), typeid(*picture));
    EXPECT_EQ(rearmost->geometry(), view->rect());

    // The same background on its own, for the pixels the page leaves free.
    ui::View reference;
    reference.resize(view->size());
    addBackground(&reference);
    reference.show();
    QApplication::processEvents();
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    int same = 0, total = 0;
    std::set<QRgb> colours;
    for (int y = 800; y < 990; y += 3)
        for (int x = 10; x < 1390; x += 3) {
            ++total;
            same += shown.pixel(x, y) == expected.pixel(x, y);
            colours.insert(expected.pixel(x, y));
        }
    ASSERT_GT(colours.size(), 20u) << "the reference shows no picture";
    EXPECT_EQ(same, total) << "the background does not show through the page";
    saveGrab(view, "almanac-background");
    view->hide();
}

// The day the table is for can be read after each step, in the normal and in the red palette: the date
// label's text, as the screen draws it, stands out from what lies behind it, and its colour is not the
// background's.
TEST_F(Almanac, DateIsReadableInBothPalettes) {
    struct RedModeBack {
        ~RedModeBack() {
            Styles::setUseRedMode(false);
            Styles::updateCurrentStyle();
            if (auto* q = manualMainQueue()) q->runPending();
        }
    } back;
    placeObserver(38.9, -77.0);
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "red palette" : "normal palette");
        Styles::setUseRedMode(red);
        Styles::updateCurrentStyle();
        if (auto* q = manualMainQueue()) q->runPending();
        auto screen = showAt(julianDateUTC(2026, 12, 16, 12));
        QWidget* view = screen->view();
        view->resize(420, 900);
        view->show();
        screen->selectTomorrow();
        QApplication::processEvents();
        ASSERT_FALSE(screen->dateLabel->text().empty());
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect label(screen->dateLabel->mapTo(view, QPoint(0, 0)), screen->dateLabel->size());
        ASSERT_TRUE(shown.rect().contains(label));
        // Behind the text: the colour most of the label's pixels have. The text: pixels far from it.
        std::map<QRgb, int> counts;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                ++counts[shown.pixel(x, y)];
        const QRgb behind = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
        auto lightness = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}); };
        int text = 0, brightest = 0;
        for (const auto& [colour, count] : counts) {
            const int difference = std::abs(lightness(colour) - lightness(behind));
            brightest = std::max(brightest, difference);
            if (difference > 100) text += count;
        }
        EXPECT_GT(text, 30) << "the date is drawn in a colour close to its background";
        EXPECT_GT(brightest, 150);
        // The colour the label draws its text in (a label on a button draws in the button's role).
        const QColor pen = screen->dateLabel->palette().color(screen->dateLabel->foregroundRole());
        EXPECT_GT(std::abs(lightness(pen.rgb()) - lightness(behind)), 150) << pen.name().toStdString();
        if (red) {
            EXPECT_EQ(pen.green(), 0);
        }
        saveGrab(view, red ? "almanac-date-red" : "almanac-date");
        view->hide();
    }
}
