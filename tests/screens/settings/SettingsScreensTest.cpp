/*
 * Exercises the individual settings screens: each control's default and the key it writes, the
 * brightness slider's range, unit and language choices, locale-dependent texts on the about and
 * time screens, the compass, notification, feedback and rating behaviour, live language changes,
 * and a picture of every screen in both palettes. Before each test the fixture shares a fake
 * motion provider with a magnetometer, a location fixed at 0, 0, a fixed location manager, a sky
 * controller whose media time and Julian date come from fixture fields, and brightness hooks bound
 * to a fixture field. TearDown resets styles, the locale override, debug mode and every shared
 * object, so no test depends on another's leftovers. Screens are sized, taken through an
 * appearance and drained by shown before they are inspected.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <unicode/locid.h>

#include "../ScreensTestSupport.h"
#include "FakeNotificationCenter.h"
#include "ScopedTimeZone.h"
#include "app/Orientation.h"
#include "app/SkyViewController.h"
#include "app/services/DebugMode.h"
#include "app/services/StoreRating.h"
#include "events/NotificationScheduler.h"
#include "events/NotificationSchedulers.h"
#include "foundation/Locale.h"
#include "foundation/Time.h"
#include "platform/AppSettings.h"
#include "platform/DispatchQueue.h"
#include "platform/HttpClient.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/LocationManager.h"
#include "platform/MotionProvider.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "screens/NotificationBrowserViewController.h"
#include "screens/settings/AboutViewController.h"
#include "screens/settings/AccessibilityViewController.h"
#include "screens/settings/CompassSettingsViewController.h"
#include "screens/settings/FeedbackViewController.h"
#include "screens/settings/LanguageSettingsViewController.h"
#include "screens/settings/NightVisionViewController.h"
#include "screens/settings/NotificationSettingsViewController.h"
#include "screens/settings/SoundSettingsViewController.h"
#include "screens/settings/TimeSettingsViewController.h"
#include "screens/settings/UnitsSettingsViewController.h"
#include "screens/settings/WindowBrightness.h"
#include "ui/BrowserViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/kit/Button.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/MailLink.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TableView.h"
#include "ui/kit/WebView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// Runs the jobs waiting on the manual main queue, when there is one, then pending Qt events, so
// work posted either way has happened before the checks.
void drain() {
    if (auto* q = manualMainQueue()) q->runPending();
    QCoreApplication::processEvents();
}

// A fixed 420 by 760 size, a non-animated appearance (begin, then end) and a drain let the screen
// build and fill its controls; the screen is returned so a new screen can be made and shown in one
// expression.
template <typename T> std::shared_ptr<T> shown(std::shared_ptr<T> screen) {
    screen->view()->resize(420, 760);
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    drain();
    return screen;
}

// What a user's flip of the switch does.
void flip(ui::Switch* sw) {
    // Setting the state alone notifies no one; sending valueChanged runs the control's targets as
    // a tap would.
    sw->setOn(!sw->isOn());
    sw->sendActions(ui::ControlEvent::valueChanged);
}

// Gives nullopt when the key is absent, which is how the tests check that a choice removed its
// key.
std::optional<Value> stored(const std::string& key) {
    return UserDefaults::standard().object(key);
}

class SettingsScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        Translate::setup();
        // With a magnetometer, the compass screen is in its compass form; the compass test turns
        // this off for the accelerometer case.
        motion->magnetometer = true;
        Orientation::setShared(std::make_shared<Orientation>(motion));
        auto location = std::make_shared<Location>();
        location->setWithLongitude(0, 0);
        // The location ignores the location manager, so it stays at longitude 0 and latitude 0.
        location->useLocationManager = false;
        Location::setCurrent(location);
        locationManager = std::make_shared<FixedLocationManager>();
        LocationManager::setShared(locationManager);
        sky = std::make_shared<SkyViewController>(false);
        // The sky's clock reads the fixture fields, so tests choose the time; present is the
        // Julian date it reports while following the clock.
        sky->mediaTime = [this] { return media; };
        sky->nowJulianDate = [this] { return present; };
        SkyViewController::setShared(sky);
        // Reading and setting window brightness goes through the fixture's brightness field.
        WindowBrightness::install([this] { return brightness; }, [this](float b) { brightness = b; });
        Styles::setUseRedMode(false);
        Styles::updateCurrentStyle();
        Styles::setUseLargeFonts(false);
        // soundFlag is global and true by default; it is reset both here and in TearDown.
        soundFlag = true;
        DebugMode::shared().reset();
        drain();
    }
    // Undoes in TearDown every global the tests touch: palette, fonts, sound, locale override,
    // brightness hooks, the shared sky, location manager, orientation and location, and debug
    // mode.
    void TearDown() override {
        Styles::setUseRedMode(false);
        Styles::updateCurrentStyle();
        Styles::setUseLargeFonts(false);
        soundFlag = true;
        setCurrentLocaleIdentifier(std::nullopt);
        WindowBrightness::install({}, {});
        SkyViewController::setShared(nullptr);
        LocationManager::setShared(nullptr);
        Orientation::setShared(nullptr);
        Location::setCurrent(nullptr);
        DebugMode::shared().reset();
        drain();
    }

    TempHome home;
    // Made before SetUp runs, so SetUp can give it a magnetometer and share it through
    // Orientation.
    std::shared_ptr<FakeMotionProvider> motion = std::make_shared<FakeMotionProvider>();
    std::shared_ptr<FixedLocationManager> locationManager;
    std::shared_ptr<SkyViewController> sky;
    double media = 1000;
    // 2460000.25 is the Julian date the sky reports while following the clock; the time screen's
    // label shows it with six decimals.
    double present = 2460000.25;
    float brightness = 1;
};

// ---- bindings: each control writes its key (or its owner's field, which the owner saves) ----

TEST_F(SettingsScreens, EachControlStartsAtItsDefaultAndWritesItsKey) {
    // One row per control: its name for the trace, the key, the default shown, how to read and
    // change the control, an optional save, and the value stored afterwards.
    struct Binding {
        const char* name;
        std::string key;
        Value defaultValue;           // what the control shows on a fresh installation
        std::function<bool()> shows;  // the control's state after the screen appeared
        std::function<void()> change; // a user's change
        std::function<void()> save;   // the owner saves (nothing: stored at the change)
        Value storedValue;            // the key afterwards
    };
    auto sound = shown(std::make_shared<SoundSettingsViewController>());
    auto night = shown(std::make_shared<NightVisionViewController>());
    auto access = shown(std::make_shared<AccessibilityViewController>());
    auto compass = shown(std::make_shared<CompassSettingsViewController>());
    // Start-up reads each scheduler's switch before any settings screen opens.
    for (NotificationScheduler* scheduler : notificationSchedulers())
        scheduler->startup();
    // With the key removed after startup, the first scheduler's switch must show enabledByDefault,
    // whatever startup stored.
    UserDefaults::standard().remove(notificationSchedulers().front()->enabledKey());
    auto notes = shown(std::make_shared<NotificationSettingsViewController>());
    auto time = shown(std::make_shared<TimeSettingsViewController>());
    // Flags held by Settings reach the defaults only when written, so their bindings save with
    // this.
    auto writeFlags = [] { Settings::shared().write(); };
    // The tracking and clock flags belong to the sky controller, which stores them in
    // saveSettings.
    auto saveSky = [this] { sky->saveSettings(); };
    ASSERT_FALSE(notes->schedulers.empty());
    NotificationScheduler* first = notes->schedulers.front();

    // Bindings with an empty save expect the change itself to have written the key.
    const Binding bindings[] = {
        {"sound", "soundFlag", Value(true), [&] { return sound->soundSwitch->isOn(); },
         [&] { flip(sound->soundSwitch); }, writeFlags, Value(false)},
        {"red palette", "redModeFlag", Value(false), [&] { return night->redSwitch->isOn(); },
         [&] { flip(night->redSwitch); }, writeFlags, Value(true)},
        {"large fonts", "useLargeFonts", Value(false), [&] { return access->largeFontsSwitch->isOn(); },
         [&] { flip(access->largeFontsSwitch); }, writeFlags, Value(true)},
        {"compass tracking", "trackingFlag", Value(true), [&] { return compass->compassSwitch->isOn(); },
         [&] { flip(compass->compassSwitch); }, saveSky, Value(false)},
        {"all notifications",
         "notificationsEnabled",
         Value(true),
         [&] { return notes->notificationSwitch->isOn(); },
         [&] { flip(notes->notificationSwitch); },
         {},
         Value(false)},
        {"first scheduler",
         first->enabledKey(),
         Value(first->enabledByDefault()),
         [&] { return notes->switches.front()->isOn(); },
         [&] { flip(notes->switches.front()); },
         {},
         Value(!first->enabledByDefault())},
        {"follow the clock", "nowFlag", Value(true), [&] { return time->useCurrentTimeSwitch->isOn(); },
         [&] { flip(time->useCurrentTimeSwitch); }, saveSky, Value(false)},
    };
    // For each binding the control first shows its default; after the change, a drain and the
    // owner's save, the key must hold the new value.
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(Value(b.shows()), b.defaultValue);
        b.change();
        drain();
        if (b.save) b.save();
        EXPECT_EQ(stored(b.key), std::optional<Value>(b.storedValue));
    }
    // The fields behind them.
    EXPECT_FALSE(soundFlag);
    EXPECT_TRUE(Styles::useRedMode());
    EXPECT_DOUBLE_EQ(Styles::fontMultiplier(), 1.5);
    EXPECT_FALSE(sky->trackingFlag);
    EXPECT_FALSE(sky->nowFlag());

    // Large fonts off restores exactly 1.
    flip(access->largeFontsSwitch);
    // Compared exactly, not within rounding: turning large fonts off must give 1.0 itself.
    EXPECT_EQ(Styles::fontMultiplier(), 1.0);
}

TEST_F(SettingsScreens, TheBrightnessSliderDimsTheWindowAndStopsAtTheStartUpFloor) {
    // Set before the screen is built so the slider opens at 0.6, read through the installed
    // getter.
    brightness = 0.6f;
    auto night = shown(std::make_shared<NightVisionViewController>());
    ui::Slider* slider = night->brightnessSlider;
    // The slider runs from 0.2 to 1.0.
    EXPECT_FLOAT_EQ(slider->minimumValue(), 0.2f);
    EXPECT_FLOAT_EQ(slider->maximumValue(), 1.0f);
    EXPECT_FLOAT_EQ(slider->value(), 0.6f);
    // positionOf turns a value into a slider position; moving there sets brightness to about 0.5
    // through the installed setter.
    slider->userMovedTo(slider->positionOf(0.5f));
    EXPECT_NEAR(brightness, 0.5f, 1e-3);
    slider->userMovedTo(-1000); // dragged far past the left end
    // Any position past the left end clamps to the 0.2 minimum, so the window goes no darker.
    EXPECT_FLOAT_EQ(brightness, 0.2f);
}

// ---- units ----

TEST_F(SettingsScreens, UnitChoicesWriteAndRemoveTheirKey) {
    auto units = shown(std::make_shared<UnitsSettingsViewController>());
    struct Case {
        ui::Button* button;
        std::optional<Value> stored;
    };
    // The system button removes the key instead of storing a value; choosing U.S. again afterwards
    // shows the key is written again after its removal.
    const Case cases[] = {
        {units->metricButton, Value(std::string("metric"))},
        {units->usButton, Value(std::string("usCustomary"))},
        {units->systemButton, std::nullopt},
        {units->usButton, Value(std::string("usCustomary"))},
    };
    for (const Case& c : cases) {
        c.button->sendActions(ui::ControlEvent::touchUpInside);
        EXPECT_EQ(stored("measurementSystem"), c.stored);
        // After each press only the chosen button is bold and has the chosen background; the other
        // two show the plain one.
        for (ui::Button* each : {units->systemButton, units->metricButton, units->usButton}) {
            const bool chosen = each == c.button;
            EXPECT_EQ(each->font().bold(), chosen);
            EXPECT_EQ(each->backgroundColor(), chosen ? QColor(0x46, 0x46, 0x5f) : QColor(10, 10, 14));
        }
    }
}

TEST_F(SettingsScreens, TheUnitsScreenHighlightsTheStoredChoiceAndTheSystemButtonForAnythingElse) {
    struct Case {
        std::optional<std::string> stored;
        int chosen; // 0 system, 1 metric, 2 U.S.
    };
    // An unknown stored value such as imperial highlights the system button, just as no value
    // does.
    const Case cases[] = {{std::nullopt, 0}, {"metric", 1}, {"usCustomary", 2}, {"imperial", 0}};
    for (const Case& c : cases) {
        if (c.stored)
            UserDefaults::standard().set("measurementSystem", Value(*c.stored));
        else
            UserDefaults::standard().remove("measurementSystem");
        // A new screen per case, since the highlight is read from the stored key when the screen
        // is built and shown.
        auto units = shown(std::make_shared<UnitsSettingsViewController>());
        ui::Button* buttons[] = {units->systemButton, units->metricButton, units->usButton};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->font().bold(), i == c.chosen) << i;
    }
}

// ---- language ----

TEST_F(SettingsScreens, LanguageChoicesWriteAndRemoveTheirKeyAndMoveTheTick) {
    auto screen = std::make_shared<LanguageSettingsViewController>();
    ui::NavigationController navigation(screen);
    shown(screen);
    ASSERT_GE(screen->languages.size(), 2u);
    // The first row is the system default, whose code is xx.
    EXPECT_EQ(screen->languages.front(), (LanguageSettingsViewController::Language{"System Default", "xx"}));
    EXPECT_EQ(screen->activeLanguage, 0); // nothing stored: the first row
    ui::TableView& table = *screen->tableView;
    // A row counts as ticked when its cell shows the checkmark accessory.
    auto ticked = [&](int row) {
        return table.cellForRow({0, row})->accessoryType() == ui::CellAccessory::checkmark;
    };
    EXPECT_TRUE(ticked(0));

    table.userSelectedRow({0, 1}); // English
    drain();
    // Choosing a language stores its code under TranslateLanguage and moves the tick to its row.
    EXPECT_EQ(stored("TranslateLanguage"), std::optional<Value>(Value(std::string("en"))));
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));

    table.userSelectedRow({0, 0}); // System Default
    drain();
    // Choosing the system default removes the key rather than storing xx.
    EXPECT_EQ(stored("TranslateLanguage"), std::nullopt);
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
}

// decodeLanguages accepts only a property list whose root is an array of dicts with string iso and
// language values; anything else gives no list at all.
TEST_F(SettingsScreens, TheLanguageListDecodesOnlyWholeListsAndMarksTheStoredCode) {
    using L = LanguageSettingsViewController;
    const std::string good = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array>
        <dict><key>iso</key><string>xx</string><key>language</key><string>System Default</string></dict>
        <dict><key>iso</key><string>de</string><key>language</key><string>Deutsch</string></dict>
        </array></plist>)";
    auto list = L::decodeLanguages(good);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1], (L::Language{"Deutsch", "de"}));
    EXPECT_FALSE(L::decodeLanguages("not a property list"));
    // A dict root is rejected, and so is a list whose only entry has an integer iso.
    EXPECT_FALSE(L::decodeLanguages(R"(<plist version="1.0"><dict/></plist>)"));
    EXPECT_FALSE(L::decodeLanguages(
        R"(<plist version="1.0"><array><dict><key>iso</key><integer>1</integer><key>language</key><string>One</string></dict></array></plist>)"));

    // activeIndex gives row 0 when nothing is stored, the matching row for a listed code, and -1
    // (no tick) for an unlisted code.
    EXPECT_EQ(L::activeIndex(*list, std::nullopt), 0);
    EXPECT_EQ(L::activeIndex(*list, std::string("de")), 1);
    EXPECT_EQ(L::activeIndex(*list, std::string("fr")), -1);
}

TEST_F(SettingsScreens, TheBuiltInLanguageListOffersOnlyLanguagesWithTables) {
    const auto languages = LanguageSettingsViewController::loadLanguages();
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front().iso, "xx");
    // Every language in the built-in list, apart from the system row xx, must have a translation
    // table.
    for (const auto& language : languages)
        if (language.iso != "xx") {
            EXPECT_TRUE(Translate::hasTableFor(language.iso)) << language.iso;
        }
}

// ---- about and time: the texts in two locales ----

TEST_F(SettingsScreens, TheClientIdShowsInLowerCaseHexadecimal) {
    // clientIdText writes the 64-bit id in lower-case hex with no leading zeros: 255 is ff, 0 is
    // 0, and all bits set give sixteen f.
    EXPECT_EQ(AboutViewController::clientIdText(255), "ff");
    EXPECT_EQ(AboutViewController::clientIdText(0), "0");
    EXPECT_EQ(AboutViewController::clientIdText(0x00ABCDEF01234567ull), "abcdef01234567");
    EXPECT_EQ(AboutViewController::clientIdText(0xFFFFFFFFFFFFFFFFull), "ffffffffffffffff");
    EXPECT_EQ(AboutViewController::versionText("5.2", "140"), "5.2 (140)");

    // The client id lives in the global app settings, so it is saved and put back around the
    // check.
    const auto saved = appSettings().clientId;
    appSettings().clientId = 0xFEEDBEEFull;
    // The same texts in both locales: the hex id, the translated label and the version do not
    // follow the region.
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        setCurrentLocaleIdentifier(std::string(locale));
        auto about = shown(std::make_shared<AboutViewController>());
        EXPECT_EQ(about->clientIdValue->text(), "feedbeef");
        EXPECT_EQ(about->clientIdLabel->text(), "Client");
        EXPECT_EQ(about->versionNumber->text(), "0.1.0 (1)");
    }
    appSettings().clientId = saved;
}

TEST_F(SettingsScreens, TheJulianDateLabelFollowsTheRegionsDecimalSeparator) {
    struct Case {
        const char* locale;
        const char* text;
    };
    // Six decimals in each case; only the separator changes with the region.
    const Case cases[] = {{"en_US", "JD 2460000.250000"}, {"de_DE", "JD 2460000,250000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setCurrentLocaleIdentifier(std::string(c.locale));
        EXPECT_EQ(TimeSettingsViewController::julianDateText(2460000.25), c.text);
        auto time = shown(std::make_shared<TimeSettingsViewController>());
        EXPECT_EQ(time->julianDateLabel->text(), c.text);
    }
    setCurrentLocaleIdentifier(std::string("en_US"));
    // 2451545.0000004 rounds at six decimals to 2451545.000000, so the remainder disappears.
    EXPECT_EQ(TimeSettingsViewController::julianDateText(2451545.0000004), "JD 2451545.000000");
}

TEST_F(SettingsScreens, TheBuildDateUsesTheMediumStyleOfTheLocale) {
    // Dates are written in the locale of the environment, as everywhere in the application.
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    const Date date = dateFromJulianDate(2460000.5); // 2023-02-25
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    EXPECT_EQ(AboutViewController::buildDateText(date), "Feb 25, 2023");
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    EXPECT_EQ(AboutViewController::buildDateText(date), "25.02.2023");
    icu::Locale::setDefault(saved, status);
}

// ---- time ----

TEST_F(SettingsScreens, PickingADateStopsTheClockAndMovesTheSky) {
    auto time = shown(std::make_shared<TimeSettingsViewController>());
    EXPECT_TRUE(time->useCurrentTimeSwitch->isOn());
    // While following the clock, the sky reports the fixture's present.
    EXPECT_DOUBLE_EQ(sky->julianDate(), present);
    const Date picked = dateFromJulianDate(2451545.0);
    // Setting the date notifies no one; sending valueChanged makes it a user's pick.
    time->datePicker->setDate(picked);
    time->datePicker->sendActions(ui::ControlEvent::valueChanged);
    // The pick turns the clock off, the switch shows it, and the label gives the picked Julian
    // date.
    EXPECT_FALSE(sky->nowFlag());
    EXPECT_FALSE(time->useCurrentTimeSwitch->isOn());
    EXPECT_NEAR(sky->julianDate(), 2451545.0, 1e-9);
    EXPECT_EQ(time->julianDateLabel->text(), "JD 2451545.000000");

    // Back to the clock: the sky jumps to now.
    flip(time->useCurrentTimeSwitch);
    EXPECT_TRUE(sky->nowFlag());
    // 1e-4 days is about 8.6 seconds, room for the time that passes while the test runs.
    EXPECT_NEAR(sky->julianDate(), julianDateNow(), 1e-4);
}

// Typed into the fields with the clock off, as typed, whatever the locale's formats: a typed date keeps
// the time of day, a typed time the date, and the screen's refresh every second does not get in the way.
TEST_F(SettingsScreens, TypedDateAndTimeAreTakenAsTyped) {
    struct Case {
        const char* locale;
        const char* time;
        int hour;
        const char* dateShown;
        const char* timeShown;
    };
    // Times are typed as each locale writes them, 12-hour with PM in en_US and 24-hour elsewhere;
    // the date is always typed as year-month-day, and the shown text then uses the locale's
    // format.
    for (const Case& c : {Case{"en_US", "10:00", 10, "8/2/2027", "10:00 AM"},
                          Case{"en_US", "10:00 PM", 22, "8/2/2027", "10:00 PM"},
                          Case{"en_GB", "10:00", 10, "02/08/2027", "10:00"},
                          Case{"de_DE", "10:00", 10, "02.08.2027", "10:00"},
                          Case{"de_DE", "22:00", 22, "02.08.2027", "22:00"}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.time);
        auto time = shown(std::make_shared<TimeSettingsViewController>());
        time->view()->setLocale(QLocale(c.locale));
        // The clock is turned on and the screen updated, so each case starts from the same state
        // whatever the last one left.
        sky->setNowFlag(true);
        time->update();
        flip(time->useCurrentTimeSwitch); // off
        // Greenwich time on, so the typed values are read as UTC and match utcDate below.
        flip(time->useGMTSwitch);         // on
        ASSERT_FALSE(sky->nowFlag());
        auto* date = time->datePicker->editor();
        // Ctrl+A selects the whole field, so the typed text replaces what was shown.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, "2027-08");
        // Advancing the manual queue by 1.1 seconds runs the once-a-second refresh in the middle
        // of typing; the half-typed date must survive it.
        if (auto* q = manualMainQueue()) q->advance(1.1); // the screen refreshes in between
        QTest::keyClicks(date, "-02");
        QTest::keyClick(date, Qt::Key_Return);
        auto* clock = time->timePicker->editor();
        QTest::keyClick(clock, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(clock, c.time);
        QTest::keyClick(clock, Qt::Key_Return);

        EXPECT_NEAR(sky->julianDate(), julianDate(utcDate(2027, 8, 2, c.hour)), 1e-8); // a millisecond
        EXPECT_FALSE(sky->nowFlag());
        EXPECT_EQ(date->date(), QDate(2027, 8, 2));
        EXPECT_EQ(clock->time(), QTime(c.hour, 0));
        EXPECT_EQ(date->text().toStdString(), c.dateShown);
        EXPECT_EQ(clock->text().toStdString(), c.timeShown);
        // The next refresh shows the same.
        if (auto* q = manualMainQueue()) q->advance(1.1);
        EXPECT_EQ(date->text().toStdString(), c.dateShown);
        EXPECT_EQ(clock->text().toStdString(), c.timeShown);
    }
}

// Greenwich time changes only how the pickers show the instant: the date stays within 60 seconds,
// and the sky's Julian date and its label stay exactly as they were.
TEST_F(SettingsScreens, GreenwichTimeShowsTheSameInstantAndLeavesTheSkyAlone) {
    auto time = shown(std::make_shared<TimeSettingsViewController>());
    const double before = sky->julianDate();
    const Date shownDate = time->datePicker->date();
    flip(time->useGMTSwitch);
    EXPECT_TRUE(time->datePicker->greenwichTime());
    EXPECT_TRUE(time->timePicker->greenwichTime());
    EXPECT_NEAR(time->datePicker->date().secondsSinceReferenceDate, shownDate.secondsSinceReferenceDate, 60);
    EXPECT_EQ(sky->julianDate(), before);
    EXPECT_EQ(time->julianDateLabel->text(), TimeSettingsViewController::julianDateText(before));
}

TEST_F(SettingsScreens, TheTimeControlSwitchShowsWhetherThePanelIsOpen) {
    bool panel = false;
    int toggles = 0;
    // The switch reads the host's timeControlShown and acts through toggleTimeControl; panel and
    // toggles record the host's state and calls.
    sky->host.timeControlShown = [&] { return panel; };
    sky->host.toggleTimeControl = [&] {
        ++toggles;
        panel = !panel;
    };
    auto time = shown(std::make_shared<TimeSettingsViewController>());
    EXPECT_FALSE(time->timeScrollSwitch->isOn());
    flip(time->timeScrollSwitch);
    EXPECT_EQ(toggles, 1);
    panel = false; // closed elsewhere: the next refresh shows it
    if (auto* q = manualMainQueue()) q->advance(1.1);
    // The refresh a second later reads the host again, so the switch goes off without a user
    // action.
    EXPECT_FALSE(time->timeScrollSwitch->isOn());
}

// ---- compass ----

TEST_F(SettingsScreens, CompassAccuracyAndModeAndTheAccelerometerCase) {
    auto compass = shown(std::make_shared<CompassSettingsViewController>());
    EXPECT_EQ(compass->accuracyLabel->text(), "-1.0\xC2\xB0"); // no heading yet
    locationManager->fixedHeading = 12;
    locationManager->fixedHeadingAccuracy = 4.25;
    if (auto* q = manualMainQueue()) q->advance(1.1);
    // After a refresh, the accuracy 4.25 is written with one decimal as 4.2.
    EXPECT_EQ(compass->accuracyLabel->text(), "4.2\xC2\xB0");
    EXPECT_EQ(compass->compassLabel->text(), "Compass");
    EXPECT_FALSE(compass->noteView->isHidden());
    EXPECT_NE(compass->noteView->text().find("Orvella can follow"), std::string::npos);

    // Segment 1 selects low tracking, segment 0 high.
    compass->compassModeControl->tapSegment(1);
    EXPECT_EQ(Orientation::shared().trackingMode, Orientation::TrackingMode::low);
    compass->compassModeControl->tapSegment(0);
    EXPECT_EQ(Orientation::shared().trackingMode, Orientation::TrackingMode::high);

    // Set before a new screen is built: without a magnetometer, the screen names the accelerometer
    // and hides the accuracy and the note, while its switch still turns tracking off.
    motion->magnetometer = false;
    auto accelerometer = shown(std::make_shared<CompassSettingsViewController>());
    EXPECT_EQ(accelerometer->compassLabel->text(), "Accelerometer");
    EXPECT_TRUE(accelerometer->accuracyLabel->isHidden());
    EXPECT_TRUE(accelerometer->accuracyTitleLabel->isHidden());
    EXPECT_TRUE(accelerometer->noteView->isHidden());
    flip(accelerometer->compassSwitch);
    EXPECT_FALSE(sky->trackingFlag);
}

// ---- notifications ----

TEST_F(SettingsScreens, TheTestButtonShowsOnlyInDebugModeAndEachSchedulerHasARow) {
    auto notes = shown(std::make_shared<NotificationSettingsViewController>());
    // SetUp reset debug mode, so the test button is hidden.
    EXPECT_TRUE(notes->testButton->isHidden());
    EXPECT_EQ(notes->switches.size(), notes->schedulers.size());
    // The screen lists the very schedulers notificationSchedulers gives, in the same order, with
    // one switch each.
    EXPECT_EQ(notes->schedulers, notificationSchedulers());
    EXPECT_EQ(notes->upcomingButton->title(), "Upcoming Notifications");

    ui::NavigationController navigation(notes);
    // Upcoming pushes the notification browser onto the navigation that holds the screen.
    notes->upcomingNotificationsTapped();
    EXPECT_NE(dynamic_cast<NotificationBrowserViewController*>(navigation.topViewController()), nullptr);
}

namespace {

using FakeCenter = test::FakeNotificationCenter;

// Answers every request at once with the list of debug clients.
class DebugListClient : public HttpClient {
public:
    std::string body;
    // Answers every request at once, before returning, with status 200, the stored body and no
    // error.
    void dataTask(const HttpRequest&, Completion completion) override {
        HttpResponse response;
        response.statusCode = 200;
        completion(body, response, std::nullopt);
    }
};

// A pending request with the given identifier, due after the given number of seconds.
NotificationRequest pendingRequest(const std::string& id, double seconds) {
    NotificationRequest r;
    r.identifier = id;
    r.timeInterval = seconds;
    return r;
}

} // namespace

TEST_F(SettingsScreens, TheMasterSwitchOffRemovesEveryPendingNotification) {
    auto center = std::make_shared<FakeCenter>();
    // The fake center's pending list is what the screen sees and changes.
    center->pending = {pendingRequest("a", 3600), pendingRequest("b", 7200)};
    LocalNotificationCenter::setCurrent(center);
    auto notes = shown(std::make_shared<NotificationSettingsViewController>());
    ASSERT_TRUE(notes->notificationSwitch->isOn());
    flip(notes->notificationSwitch);
    drain();
    EXPECT_EQ(stored("notificationsEnabled"), std::optional<Value>(Value(false)));
    EXPECT_TRUE(center->pending.empty());
    // The shared center is cleared so later tests do not use this one.
    LocalNotificationCenter::setCurrent(nullptr);
}

TEST_F(SettingsScreens, InDebugModeTheTestButtonFiresEveryPendingNotificationAMinuteLater) {
    const auto savedId = appSettings().clientId;
    // 255 is ff in hex, the id the debug list below contains, so debug mode turns on.
    appSettings().clientId = 255;
    DebugListClient client;
    client.body = R"(["ff"])";
    DebugMode::shared().loadFrom("https://data.example/orvella/debugEnabledClients.json", client);
    // The client answers before loadFrom returns; the drain lets any posted follow-up run before
    // enabled is checked.
    drain();
    ASSERT_TRUE(DebugMode::shared().enabled());

    auto center = std::make_shared<FakeCenter>();
    center->pending = {pendingRequest("a", 3600), pendingRequest("b", 86400)};
    LocalNotificationCenter::setCurrent(center);
    auto notes = shown(std::make_shared<NotificationSettingsViewController>());
    EXPECT_FALSE(notes->testButton->isHidden());
    EXPECT_EQ(notes->testButton->title(), "Test Notifications");
    notes->testButton->sendActions(ui::ControlEvent::touchUpInside);
    drain();
    // Testing keeps both requests and reschedules each to fire 60 seconds from now.
    ASSERT_EQ(center->pending.size(), 2u);
    for (const auto& r : center->pending)
        EXPECT_DOUBLE_EQ(r.timeInterval, 60.0) << r.identifier;
    LocalNotificationCenter::setCurrent(nullptr);
    appSettings().clientId = savedId;
}

// ---- feedback ----

TEST_F(SettingsScreens, FeedbackRowsOpenThePageAndTheMailLink) {
    std::vector<QUrl> mails, pages;
    // The openers record each address and report success, so nothing outside the test is launched.
    ui::setMailLinkOpener([&](const QUrl& url) {
        mails.push_back(url);
        return true;
    });
    ui::WebView::setOpener([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    auto feedback = std::make_shared<FeedbackViewController>();
    ui::NavigationController navigation(feedback);
    shown(feedback);
    ASSERT_EQ(feedback->entries.size(), 3u);
    EXPECT_EQ(feedback->entries[0].title, "Rate Our App");
    // "Rate Our App": the product page of the bundle opens in the desktop's browser, nothing is pushed.
    feedback->tableView->userSelectedRow({0, 0});
    // Rating opens the product page and pushes no screen.
    EXPECT_EQ(navigation.viewControllers().size(), 1u);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].toString().toStdString(), "https://orvella.example.org/");
    EXPECT_EQ(StoreRating::pageAddress(), "https://orvella.example.org/");

    feedback->tableView->userSelectedRow({0, 1});
    // The second row pushes a browser screen at the feedback page address.
    auto* browser = dynamic_cast<BrowserViewController*>(navigation.topViewController());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->url());
    EXPECT_EQ(browser->url()->toString().toStdString(), FeedbackViewController::pageAddress());

    feedback->tableView->userSelectedRow({0, 2});
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].toString().toStdString(), "mailto:" + FeedbackViewController::supportAddress());
    // The openers capture the local vectors by reference, so they are cleared before those vectors
    // go away.
    ui::setMailLinkOpener({});
    ui::WebView::setOpener({});
}

// The about screen's rate button opens the product page each time it is pressed; the prompt the
// application offers by itself is a question, put at most once a year, and only "Rate" opens the page.
TEST_F(SettingsScreens, RatingOpensTheProductPageInTheBrowser) {
    // A home of the test's own, so no earlier last-offer time is stored.
    test::TempHome home;
    std::vector<QUrl> pages;
    ui::WebView::setOpener([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    auto about = shown(std::make_shared<AboutViewController>());
    about->rateButtonTapped();
    about->rateButtonTapped();
    // Each press opens the page; unlike the prompt, the button is not limited.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1], QUrl("https://orvella.example.org/"));

    // The question is put; "Not now" opens nothing, and it is not put again within the year.
    int asked = 0;
    // Builds an Ask that counts its calls, answers at once with the given choice, and reports the
    // question as put.
    auto answering = [&](bool rate) -> StoreRating::Ask {
        return [&asked, rate](std::function<void(bool)> answer) {
            ++asked;
            answer(rate);
            return true;
        };
    };
    // The first offer is put and returns true; declining opens nothing.
    EXPECT_TRUE(StoreRating::offerReview(answering(false)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pages.size(), 2u);
    // Within the interval, offerReview returns false without asking.
    EXPECT_FALSE(StoreRating::offerReview(answering(true)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pages.size(), 2u);
    // A year and a day later it is put again; "Rate" opens the page.
    UserDefaults::standard().set(StoreRating::kLastOfferKey,
                                 Value(*UserDefaults::standard().doubleValue(StoreRating::kLastOfferKey) -
                                       StoreRating::kOfferIntervalSeconds - 86400));
    EXPECT_TRUE(StoreRating::offerReview(answering(true)));
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2], QUrl("https://orvella.example.org/"));
    // A question that could not be put (no window) does not count as put.
    UserDefaults::standard().remove(StoreRating::kLastOfferKey);
    // An Ask that returns false makes offerReview return false and stores no offer time.
    EXPECT_FALSE(StoreRating::offerReview([](std::function<void(bool)>) { return false; }));
    EXPECT_FALSE(UserDefaults::standard().doubleValue(StoreRating::kLastOfferKey));
    ui::WebView::setOpener({});
}

TEST_F(SettingsScreens, OpenScreensFollowALanguageChangeAtOnce) {
    auto feedback = std::make_shared<FeedbackViewController>();
    ui::NavigationController navigation(feedback);
    shown(feedback);
    auto compass = shown(std::make_shared<CompassSettingsViewController>());
    auto time = shown(std::make_shared<TimeSettingsViewController>());
    EXPECT_EQ(feedback->title(), "Feedback");

    // A four-entry table installs German texts; posting the language change must update the
    // screens that are already open.
    Translate::setTable(StringTable{{"Feedback", "Rückmeldung"},
                                    {"E-Mail Us", "Schreiben Sie uns"},
                                    {"Compass", "Kompass"},
                                    {"Use Current Time", "Aktuelle Zeit"}});
    NotificationCenter::shared().post(Translate::languageDidChange());
    drain();
    EXPECT_EQ(feedback->title(), "Rückmeldung");
    // Row 2 is the mail row, whose title is now the translated text.
    auto* row = dynamic_cast<TableViewCell*>(feedback->tableView->cellForRow({0, 2}));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->titleLabel()->text(), "Schreiben Sie uns");
    EXPECT_EQ(compass->title(), "Kompass");
    EXPECT_EQ(compass->compassLabel->text(), "Kompass");
    bool found = false;
    // The time screen's label is found by searching its children for the translated text.
    for (auto* label : time->view()->findChildren<Label*>())
        found |= label->text() == "Aktuelle Zeit";
    EXPECT_TRUE(found);
    // Clearing the table brings back the normal texts for later tests.
    Translate::setTable(std::nullopt);
}

// ---- every screen in both palettes ----

TEST_F(SettingsScreens, EveryScreenIsGrabbedInBothPalettes) {
    struct Screen {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>()> make;
    };
    const Screen screens[] = {
        {"notifications", [] { return std::make_shared<NotificationSettingsViewController>(); }},
        {"time", [] { return std::make_shared<TimeSettingsViewController>(); }},
        {"night-vision", [] { return std::make_shared<NightVisionViewController>(); }},
        {"accessibility", [] { return std::make_shared<AccessibilityViewController>(); }},
        {"sound", [] { return std::make_shared<SoundSettingsViewController>(); }},
        {"units", [] { return std::make_shared<UnitsSettingsViewController>(); }},
        {"compass", [] { return std::make_shared<CompassSettingsViewController>(); }},
        {"language", [] { return std::make_shared<LanguageSettingsViewController>(); }},
        {"about", [] { return std::make_shared<AboutViewController>(); }},
        {"feedback", [] { return std::make_shared<FeedbackViewController>(); }},
    };
    // Each screen is made, shown and grabbed once in the normal palette and once in the red one.
    for (bool red : {false, true}) {
        Styles::setUseRedMode(red);
        Styles::updateCurrentStyle();
        drain();
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.name);
            auto screen = s.make();
            // A navigation per screen gives the picture its bar; it is destroyed at the end of
            // each pass.
            ui::NavigationController navigation(screen);
            navigation.view()->resize(420, 760);
            navigation.view()->show(); // themed widgets take their colours when they enter a window
            navigation.beginAppearanceTransition(true, false);
            navigation.endAppearanceTransition();
            // Two rounds of draining, so work posted while the first round ran also runs before
            // the grab.
            drain();
            drain();
            const QImage picture = navigation.view()->grab().toImage();
            // The grab must give an image before it is saved.
            ASSERT_FALSE(picture.isNull());
            saveGrab(navigation.view(), std::string("settings-") + s.name + (red ? "-red" : ""));
            // The window is hidden before the navigation holding the screen is destroyed.
            navigation.view()->hide();
        }
    }
}

} // namespace
