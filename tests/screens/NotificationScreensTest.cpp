/*
 * Tests the notification browser list, the alert row cells and the notification permission screen
 * against a fake notification center. SetUp installs FakeCenter as the current center, and each
 * test fills its pending list before a screen is shown. showBrowser runs a full appearance
 * transition and then drains the main queue and Qt events, so the browser's requests and table
 * rows are ready to inspect. Rows are read back through cellOf as AlertTableViewCell objects, and
 * their labels and icons are checked. TearDown clears the current center and restores the object
 * id sources, which the Icons test replaces.
 */
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <unicode/locid.h>

#include "AlmanacTestSupport.h"
#include "events/Alert.h"
#include "events/AlertInfo.h"
#include "events/NotificationUpdate.h"
#include "events/NotificationWorker.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/Translate.h"
#include "screens/AlertTableViewCell.h"
#include "screens/DisplayedMenu.h"
#include "screens/NotificationBrowserViewController.h"
#include "screens/NotificationRequestViewController.h"
#include "sky/CelestialObject.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::almanac_test;

namespace {

// Seconds in one day (24 × 60 × 60); inDays and the request intervals are expressed in it.
constexpr double kDay = 86400;

// Answers every callback at once, inside the call, so no waiting is needed. add appends to
// pending, removeAllPendingRequests empties it, and removing requests by identifier does nothing.
class FakeCenter : public LocalNotificationCenter {
public:
    std::vector<NotificationRequest> pending;
    bool grant = false;
    LocalNotificationDelegate* delegate = nullptr;
    int authorisationRequests = 0;

    // Reports the grant flag with the error text "denied" when it is false. The counter lets the
    // permission test check that each Continue tap asked once.
    void requestAuthorization(std::function<void(bool, const std::string&)> completion) override {
        ++authorisationRequests;
        completion(grant, grant ? "" : "denied");
    }
    // pending is passed by value, so the completion gets its own vector and cannot change the
    // fake's list.
    void getPendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) override {
        completion(pending);
    }
    void add(const NotificationRequest& request) override { pending.push_back(request); }
    void removePendingRequests(const std::vector<std::string>&) override {}
    void removeAllPendingRequests() override { pending.clear(); }
    void setDelegate(LocalNotificationDelegate* d) override { delegate = d; }
    void setBadgeNumber(int) override {}
};

// The identifier and the stored alert name are both name, so rows and asserts can be matched by
// either. Optional fields left as nullopt are stored as absent through storeAlertInfo. The default
// interval is 60 seconds.
NotificationRequest request(const std::string& name, std::optional<Date> trigger,
                            std::optional<Date> created = std::nullopt, double interval = 60,
                            std::optional<std::string> thumbnail = std::nullopt,
                            std::optional<std::string> target = std::nullopt) {
    NotificationRequest r;
    r.identifier = name;
    r.timeInterval = interval;
    AlertInfo info;
    info.name = name;
    info.triggerDate = trigger;
    info.creationDate = created;
    info.thumbnail = thumbnail;
    info.targetId = target;
    storeAlertInfo(info, r.content);
    return r;
}

// An offset from the current time, for example inDays(1) = now + 86400 seconds and inDays(0.5) =
// now + 43200 seconds.
Date inDays(double days) {
    return Date{now().secondsSinceReferenceDate + days * kDay};
}

// A planet whose list picture is a 2 x 2 red square.
class PictureObject : public CelestialObject {
public:
    std::string name() const override { return "Testplanet"; }
    Vec3d positionAtTime(double) const override { return Vec3d(1, 0, 0); }
    // Each call builds a new 2 × 2 picture. Its 16 RGBA bytes are four opaque red pixels (255, 0,
    // 0, 255), which the Icons test reads at pixel (0, 0).
    PicturePtr categoryThumbnail() const override {
        auto p = std::make_shared<Picture>();
        p->name = "test";
        p->width = p->height = 2;
        p->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        return p;
    }
};

// Counts hide calls. Hiding also clears displayed, so a second Done tap with no open menu would
// not hide again.
class MenuHost : public DisplayedMenuHost {
public:
    bool displayed = false;
    int hides = 0;
    bool hasDisplayedMenu() const override { return displayed; }
    void hideDisplayedMenu() override {
        ++hides;
        displayed = false;
    }
};

struct NotificationScreens : ::testing::Test {
    NotificationScreens() { ensureApplication(); }
    std::shared_ptr<FakeCenter> center = std::make_shared<FakeCenter>();
    // Captured when the fixture is built, before any test edits the sources, so TearDown can put
    // back the originals.
    CelestialObject::UniqueIdSources savedSources = CelestialObject::uniqueIdSources();
    void SetUp() override { LocalNotificationCenter::setCurrent(center); }
    void TearDown() override {
        LocalNotificationCenter::setCurrent(nullptr);
        CelestialObject::setUniqueIdSources(savedSources);
    }
    // Advances the manual main queue only when one exists, then processes pending Qt events so
    // queued completions have run.
    static void drain() {
        if (auto* q = manualMainQueue()) q->advance(2);
        QCoreApplication::processEvents();
    }
    // The 400 × 600 size gives the table room to lay out rows before cells and grabs are taken.
    std::shared_ptr<NotificationBrowserViewController> showBrowser() {
        auto screen = std::make_shared<NotificationBrowserViewController>();
        screen->view()->resize(400, 600);
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        drain();
        return screen;
    }
    // The returned unique_ptr owns and deletes the cell. The dynamic_cast gives null if the row is
    // not an AlertTableViewCell.
    static std::unique_ptr<AlertTableViewCell> cellOf(NotificationBrowserViewController& screen, int row) {
        return std::unique_ptr<AlertTableViewCell>(
            dynamic_cast<AlertTableViewCell*>(screen.cellForRow(*screen.tableView, {0, row})));
    }
};

} // namespace

// Rows come earliest first; a request without a trigger date comes first, dated by its creation date
// and interval, or else by the distant future.
TEST_F(NotificationScreens, UpcomingListOrderAndDates) {
    // "no trigger" is created tomorrow with a three-day interval, so its row date is now + 4 days.
    // That is later than "sooner", yet it still sorts first because it has no trigger date.
    const Date created = inDays(1);
    center->pending = {request("later", inDays(10)), request("no trigger", std::nullopt, created, 3 * kDay),
                       request("sooner", inDays(1)), request("undated", std::nullopt)};
    auto screen = showBrowser();
    ASSERT_EQ(screen->requests.size(), 4u);
    EXPECT_EQ(screen->requests[0].identifier, "no trigger"); // stable: the two undated keep their order
    EXPECT_EQ(screen->requests[1].identifier, "undated");
    EXPECT_EQ(screen->requests[2].identifier, "sooner");
    EXPECT_EQ(screen->requests[3].identifier, "later");
    EXPECT_EQ(screen->tableView->numberOfRows(0), 4);

    EXPECT_EQ(AlertTableViewCell::rowDate(screen->requests[0]).secondsSinceReferenceDate,
              created.secondsSinceReferenceDate + 3 * kDay);
    auto undated = cellOf(*screen, 1);
    EXPECT_EQ(undated->titleLabel->text(), "undated");
    // With neither trigger nor creation date, the row shows the distant future: 1 January of the
    // year 4001.
    EXPECT_EQ(undated->monthLabel->text(), "Jan");
    EXPECT_EQ(undated->dayLabel->text(), "01");
    EXPECT_EQ(undated->dayOfWeekOrYearLabel->text(), "4001");
    saveGrab(screen->view(), "notification-browser");
}

// A notification more than 182 days ahead shows its year, a nearer one its weekday.
TEST_F(NotificationScreens, YearBeyondHalfAYear) {
    // 200 days is past the 182-day limit, so that row shows its year; 3 days is within it, so that
    // row shows its weekday.
    const Date far = inDays(200), near = inDays(3);
    center->pending = {request("near", near), request("far", far)};
    auto screen = showBrowser();
    auto nearCell = cellOf(*screen, 0), farCell = cellOf(*screen, 1);
    auto year = DateFormatter::withPattern("yyyy", "", "")->string(far);
    auto weekday = DateFormatter::withPattern("EEE", "", "")->string(near);
    EXPECT_EQ(farCell->dayOfWeekOrYearLabel->text(), year);
    EXPECT_EQ(nearCell->dayOfWeekOrYearLabel->text(), weekday);
    EXPECT_EQ(nearCell->dayLabel->text(), DateFormatter::withPattern("dd", "", "")->string(near));
}

// A thumbnail that names no image leaves the icon empty; without a thumbnail the target's picture shows.
TEST_F(NotificationScreens, Icons) {
    auto planet = std::make_shared<PictureObject>();
    auto sources = savedSources;
    // Only this planet is offered as a source, so target "p1" is expected to resolve to it and
    // "p99" to nothing.
    sources.planets = [planet] { return std::vector<std::shared_ptr<CelestialObject>>{planet}; };
    CelestialObject::setUniqueIdSources(sources);
    // The first row names a thumbnail image that does not exist and has the same target, so an
    // empty icon shows that the thumbnail name wins over the target picture.
    center->pending = {request("missing image", inDays(1), std::nullopt, 60, "no-such-image", "p1"),
                       request("target", inDays(2), std::nullopt, 60, std::nullopt, "p1"),
                       request("unknown target", inDays(3), std::nullopt, 60, std::nullopt, "p99")};
    auto screen = showBrowser();
    EXPECT_TRUE(cellOf(*screen, 0)->iconView->image().isNull());
    const QImage icon = cellOf(*screen, 1)->iconView->image();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_TRUE(cellOf(*screen, 2)->iconView->image().isNull());
}

// With no pending requests, the list and the table are both empty.
TEST_F(NotificationScreens, EmptyList) {
    auto screen = showBrowser();
    EXPECT_TRUE(screen->requests.empty());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
}

// Done closes the main screen's open menu and does nothing when none is open.
TEST_F(NotificationScreens, DoneClosesTheMenu) {
    auto host = std::make_shared<MenuHost>();
    DisplayedMenuHost::setShared(host);
    auto screen = showBrowser();
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    // The host reports no open menu here, so the tap must not call hide.
    screen->navigationItem().rightBarButtonItems()[0]->trigger();
    EXPECT_EQ(host->hides, 0);
    host->displayed = true;
    screen->navigationItem().rightBarButtonItems()[0]->trigger();
    EXPECT_EQ(host->hides, 1);
    EXPECT_FALSE(host->displayed);
    // With no shared host left, doneTapped must return without touching anything.
    DisplayedMenuHost::setShared({});
    screen->doneTapped(); // no main screen: nothing happens
}

// Continue makes the worker the delegate and ends the onboarding whatever the answer.
TEST_F(NotificationScreens, PermissionScreenEndsTheOnboardingEitherWay) {
    Translate::setup(); // the English texts
    for (bool grant : {false, true}) {
        center->grant = grant;
        // Cleared each round, so the check below proves this round's Continue set the delegate
        // again.
        center->delegate = nullptr;
        auto root = std::make_shared<ui::ViewController>();
        root->view();
        auto screen = std::make_shared<NotificationRequestViewController>();
        root->present(screen, false);
        drain();
        ASSERT_EQ(root->presentedViewController(), screen.get());
        EXPECT_EQ(screen->title(), "Notifications");
        // The message must have its app-name placeholder replaced by the real application name.
        EXPECT_EQ(screen->messageLabel->text().find("$APP_NAME"), std::string::npos);
        EXPECT_NE(screen->messageLabel->text().find(AppInfo::appName()), std::string::npos);
        screen->continueButton->sendActions(ui::ControlEvent::touchUpInside);
        drain();
        EXPECT_EQ(center->delegate, &NotificationWorker::shared());
        EXPECT_EQ(root->presentedViewController(), nullptr) << grant;
    }
    // One authorisation request per round: once denied, once granted.
    EXPECT_EQ(center->authorisationRequests, 2);
}

TEST_F(NotificationScreens, ContinueChevronFollowsTheLayoutDirection) {
    auto screen = std::make_shared<NotificationRequestViewController>();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_EQ(screen->continueImageName(), "chevron-right");
    // The chevron is chosen on appearance, so the screen disappears and appears again to pick up
    // the new direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_EQ(screen->continueImageName(), "chevron-left");
    EXPECT_FALSE(screen->continueButton->image().isNull());
    // The direction is restored so later tests lay out left to right.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// An alert's row: weekday within two weeks, else the calendar year; its own icon when it has one.
TEST_F(NotificationScreens, AlertRow) {
    ui::TableView table;
    const Date soon = inDays(3), later = inDays(20);
    // Three days ahead falls within two weeks, so the row shows a weekday. This alert's last
    // argument is "close", and its icon is expected to be loaded.
    Alert near("Perseids", "*", "title", "body", "meteorShowers", soon, std::nullopt, std::nullopt, "close");
    std::unique_ptr<AlertTableViewCell> cell(AlertTableViewCell::cellForAlert(near, table));
    EXPECT_EQ(cell->titleLabel->text(), "Perseids");
    EXPECT_EQ(cell->dayOfWeekOrYearLabel->text(), DateFormatter::withPattern("EEE", "", "")->string(soon));
    EXPECT_FALSE(cell->iconView->image().isNull());
    Alert far("Geminids", "*", "title", "body", "meteorShowers", later, std::nullopt, std::nullopt,
              std::nullopt);
    // Twenty days ahead is beyond two weeks, so this row shows the year instead.
    cell.reset(AlertTableViewCell::cellForAlert(far, table));
    EXPECT_EQ(cell->dayOfWeekOrYearLabel->text(), DateFormatter::withPattern("yyyy", "", "")->string(later));
}

// An event known to the day only (an opposition, announced at 10:30 on the clock) is listed with its
// date and no time of day, both as an alert and as the pending request made from it; another event keeps
// its time.
TEST_F(NotificationScreens, EventsKnownToTheDayShowNoTimeOfDay) {
    ui::TableView table;
    const Date when = inDays(20);
    Alert opposition("Mars Opposition", "*", "Mars Opposition", "body", "planetaryEvents", when, std::nullopt,
                     "p4", std::nullopt);
    // Only the opposition is marked as date-only; the elongation keeps a time of day.
    opposition._dateOnly = true;
    Alert elongation("Venus Greatest Eastern Elongation", "*", "Venus", "body", "planetaryEvents", when,
                     std::nullopt, "p2", std::nullopt);
    std::unique_ptr<AlertTableViewCell> cell(AlertTableViewCell::cellForAlert(opposition, table));
    EXPECT_EQ(cell->timeLabel->text(), "");
    EXPECT_FALSE(cell->dayLabel->text().empty());
    cell.reset(AlertTableViewCell::cellForAlert(elongation, table));
    EXPECT_NE(cell->timeLabel->text(), "");

    // The request is scheduled one day (one Julian day) before the event. Its stored content must
    // carry the dateOnly flag, while the timed event's content has no such key at all.
    auto pending = makeNotificationRequest(opposition, dateFromJulianDate(julianDate(when) - 1));
    ASSERT_TRUE(pending);
    EXPECT_TRUE(AlertInfo::fromContent(pending->content).dateOnly);
    cell.reset(AlertTableViewCell::cellForNotificationRequest(*pending, table));
    EXPECT_EQ(cell->timeLabel->text(), "");
    auto timed = makeNotificationRequest(elongation, dateFromJulianDate(julianDate(when) - 1));
    ASSERT_TRUE(timed);
    EXPECT_EQ(AlertInfo::fromContent(timed->content).dictionary().count("dateOnly"), 0u);
    cell.reset(AlertTableViewCell::cellForNotificationRequest(*timed, table));
    EXPECT_NE(cell->timeLabel->text(), "");
}

// The year is the calendar year (31 December belongs to its own year, not to the next week's), the time
// follows the locale's clock, and a reused row does not keep the previous request's title.
TEST_F(NotificationScreens, CalendarYearClockAndReusedRowTitle) {
    // 2031-12-31 12:00 UTC: the week that holds it already counts as 2032 in week-year numbering.
    const Date newYearsEve = dateFromJulianDate(2463232.0);
    // This precondition and the next pin the date: it is 31 December in UTC, while week-year
    // numbering ("YYYY") already gives 2032. A row reading 2031 therefore shows the calendar year.
    ASSERT_EQ(DateFormatter::withPattern("yyyy-MM-dd", "", "UTC")->string(newYearsEve), "2031-12-31");
    ASSERT_EQ(DateFormatter::withPattern("YYYY", "", "")->string(newYearsEve), "2032");
    center->pending = {request("named", newYearsEve)};
    auto screen = showBrowser();
    auto* cell = dynamic_cast<AlertTableViewCell*>(screen->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dayOfWeekOrYearLabel->text(), "2031");
    EXPECT_EQ(cell->titleLabel->text(), "named");
    // The test locale's clock is the 12-hour one with its day-period mark; a 24-hour locale has none.
    const std::string clock = cell->timeLabel->text();
    // rfind with position 0 only matches at the start, so the clock text must begin with "12:00".
    EXPECT_EQ(clock.rfind("12:00", 0), 0u) << clock;
    EXPECT_NE(clock.find("PM"), std::string::npos) << clock;
    // The default ICU locale is switched to German just long enough to build one cell, then
    // restored so later checks and tests keep the test locale.
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    std::unique_ptr<AlertTableViewCell> german(
        AlertTableViewCell::cellForNotificationRequest(request("named", newYearsEve), *screen->tableView));
    icu::Locale::setDefault(saved, status);
    // The German 24-hour clock has no day-period mark, which leaves only the trailing space after
    // the time.
    EXPECT_EQ(german->timeLabel->text(), "12:00 ");

    NotificationRequest nameless = request("nameless", newYearsEve);
    AlertInfo info = AlertInfo::fromContent(nameless.content);
    // The name is removed from the stored info and written back, so this request has no name to
    // show.
    info.name.reset();
    storeAlertInfo(info, nameless.content);
    center->pending = {nameless};
    // Disappearing and appearing again reloads the pending list, so the table refills with the
    // nameless request.
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    drain();
    auto* reused = dynamic_cast<AlertTableViewCell*>(screen->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(reused);
    // The table hands back the same cell object, so an empty title shows that the old title
    // "named" was cleared rather than kept.
    EXPECT_EQ(reused, cell); // the same row object, given back and taken again
    EXPECT_EQ(reused->titleLabel->text(), "");
}
