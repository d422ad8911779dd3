// Taps through the real star catalogue, selection priorities, and bookmarks: their stored form, their
// round trip through the sky view, and records that must not break the camera.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "foundation/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kPi = std::numbers::pi;

// Matches the word as a prefix ("betelgeuse" becomes the pattern "betelgeuse%") and takes the
// object id of the first row. It returns null when nothing matches, so callers assert on the
// result before using it.
StarPtr namedStar(const std::string& word) {
    auto c =
        starDatabase()->db()->execute("select object_id from search_index where word like ?", {word + "%"});
    auto row = c->next();
    return row ? Star::getObject(*row->int64AtColumn(0)) : nullptr;
}

// Its selection priority is a plain field, so a test can set it to exactly the star's priority or
// to the next float above it.
class FixedPriorityBody : public MovingObject {
public:
    float priority = 0;
    float selectionPriority(const OctreeCamera&) const override { return priority; }
};

// A sky view looking at Betelgeuse from the Sun with a 400 x 300 point view.
struct TapFixture : ControllerFixture {
    StarPtr betelgeuse;
    std::vector<int> sounds;
    std::shared_ptr<RecordingCard> card = std::make_shared<RecordingCard>();
    // Stars are loaded before the lookup. The camera is aimed at Betelgeuse only if it was found,
    // and that aim puts the star at the centre of the 400 x 300 view. Played sound ids are
    // recorded so tests can compare the sequence.
    TapFixture() {
        Star::loadStars();
        betelgeuse = namedStar("betelgeuse");
        sky->summaryBoxViewController = card;
        sky->host.playSystemSound = [this](int id) { sounds.push_back(id); };
        sky->updateViewportSize();
        sky->camera.fieldOfView = 0.5;
        if (betelgeuse) sky->camera.lookAtWithUp(betelgeuse->position(), Vec3d(0, 0, 1));
        sky->starLimitingMagnitude = 6;
        sky->deepSkyAbstractFlag = sky->deepSkyRealisticFlag = false;
    }
    // Clears planets and stars so the next test starts without the body list another test
    // installed.
    ~TapFixture() {
        MovingObject::resetAll();
        Star::unloadStars();
    }
    // Betelgeuse's place in view points (top-left origin).
    Vec2d starPoint() const {
        // The projection counts y from the bottom, so it is flipped against the 300-point view
        // height to give top-left touch coordinates.
        const Vec2d p = sky->camera.project(betelgeuse->position());
        return Vec2d(p[0], 300 - p[1]);
    }
    // The touch begins and ends at separate places, so the tap's movement is up minus down.
    void tap(const Vec2d& down, const Vec2d& up) {
        Touch t;
        t.location = t.previousLocation = down;
        sky->touchesBeganWithView(view, {t}, {});
        t.location = up;
        sky->touchesEndedWithView(view, {t}, {});
    }
    // Compares unique ids, not pointers, so any object standing for the same star counts as
    // selected.
    bool betelgeuseSelected() const {
        return sky->selectedObject() && sky->selectedObject()->uniqueId() == betelgeuse->uniqueId();
    }
};

} // namespace

// With the camera looking at the star, it projects to (200, 150), the view's centre.
TEST(SkyViewSelection, TapAtBetelgeuseSelectsItAndASecondTapDeselects) {
    TempHome home;
    TapFixture f;
    ASSERT_TRUE(f.betelgeuse);
    ASSERT_EQ(f.betelgeuse->name(), "Betelgeuse");
    const Vec2d p = f.starPoint();
    EXPECT_NEAR(p[0], 200, 1e-6);
    EXPECT_NEAR(p[1], 150, 1e-6);

    // Ten points of movement is still a tap.
    f.tap(p, p + Vec2d(6, 8));
    // The offset (6, 8) has length exactly 10, so this checks the edge of what still counts as a
    // tap.
    ASSERT_TRUE(f.betelgeuseSelected());
    EXPECT_EQ(f.card->shown, f.sky->selectedObject());
    EXPECT_FALSE(f.card->hidden);
    EXPECT_EQ(f.sounds, std::vector<int>{1104});

    // 10.5 points is a drag: nothing changes.
    f.tap(p, p + Vec2d(10.5, 0));
    EXPECT_TRUE(f.betelgeuseSelected());

    // Tracking is set to the selection so the deselecting tap can be seen to clear it too.
    f.sky->trackingObject = f.sky->selectedObject();
    f.tap(p, p);
    EXPECT_FALSE(f.sky->selectedObject());
    EXPECT_FALSE(f.sky->trackingObject);
    EXPECT_TRUE(f.card->hidden);
    EXPECT_EQ(f.sounds, (std::vector<int>{1104, 1103}));
}

TEST(SkyViewSelection, APriorityTieKeepsTheStar) {
    TempHome home;
    TapFixture f;
    ASSERT_TRUE(f.betelgeuse);
    const Vec2d p = f.starPoint();
    auto body = std::make_shared<FixedPriorityBody>();
    body->id = "testBody";
    // The body sits 1e-6 from the camera along the line of sight to the star, so both project to
    // the same point.
    const Vec3d direction = (f.betelgeuse->position() - f.sky->camera.position).normalized();
    body->_position = f.sky->camera.position + direction * 1e-6;
    MovingObject::planets() = {body};
    const float starPriority = f.betelgeuse->selectionPriority(f.sky->camera);
    ASSERT_GT(starPriority, 0);

    body->priority = starPriority;
    // objectAt takes fractions of the view size: (200/400, 150/300) = (0.5, 0.5). At equal
    // priority the star is returned.
    EXPECT_TRUE(f.sky->objectAt(Vec2d(p[0] / 400, p[1] / 300)) &&
                f.sky->objectAt(Vec2d(p[0] / 400, p[1] / 300))->uniqueId() == f.betelgeuse->uniqueId());
    // The smallest float above the star's priority is enough for the body to win.
    body->priority = std::nextafter(starPriority, 1e30f);
    EXPECT_EQ(f.sky->objectAt(Vec2d(p[0] / 400, p[1] / 300)), body);
    // Behind the camera it cannot be picked, whatever its priority.
    body->_position = f.sky->camera.position - direction * 1e-6;
    body->priority = 1e30f;
    EXPECT_NE(f.sky->objectAt(Vec2d(p[0] / 400, p[1] / 300)), body);
}

TEST(SkyViewSelection, SelectAndLookAtTurnsTheCamera) {
    TempHome home;
    TapFixture f;
    ASSERT_TRUE(f.betelgeuse);
    // Forward is first turned along +x, away from the star, so the check shows selectAndLookAt
    // really turned the camera.
    f.sky->camera.lookAtWithUp(f.sky->camera.position + Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    f.sky->selectAndLookAt(f.betelgeuse);
    EXPECT_TRUE(f.betelgeuseSelected());
    EXPECT_NEAR(f.sky->camera.forward.dot((f.betelgeuse->position() - f.sky->camera.position).normalized()),
                1, 1e-12);
}

TEST(Bookmark, StoredFormRoundTripsAndRejectsIncompleteRecords) {
    Bookmark b;
    b.name = "Orion";
    b.version = 1;
    b.latitude = 28.64788975654116;
    b.position = {1, 2, 3};
    b.forward = {0, 0, -1};
    b.up = {0, 1, 0};
    b.right = {1, 0, 0};
    b.mapMode = 2;
    b.selectedObjectId = "s27919";
    // A default bookmark is encoded beside the filled one, so the list round trip covers the
    // all-defaults record as well.
    const std::string bytes = Bookmark::encodeList({b, Bookmark{}});
    // The stored form is a binary property list, whose bytes open with the "bplist00" header.
    EXPECT_EQ(bytes.substr(0, 8), "bplist00");
    const auto back = Bookmark::decodeList(bytes);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], b);
    EXPECT_EQ(back[1], Bookmark{});

    // Absent optional values are absent keys.
    const Value empty = Bookmark{}.encode();
    EXPECT_FALSE(empty.find("selectedObjectId") || empty.find("pivotObjectId") || empty.find("version"));
    // With the three optional values absent, a default record has 30 keys.
    EXPECT_EQ(empty.dict()->size(), 30u);

    // A record without a version decodes; unknown keys are ignored; whole numbers read as doubles.
    Value noVersion = b.encode();
    noVersion.dict()->erase("version");
    (*noVersion.dict())["somethingElse"] = Value("x");
    (*noVersion.dict())["fieldOfView"] = Value(1);
    EXPECT_EQ(Bookmark::decode(noVersion).fieldOfView, 1.0);
    EXPECT_FALSE(Bookmark::decode(noVersion).version);

    // Each case either removes one key or gives it a value of the wrong type.
    struct Broken {
        const char* key;
        Value value; // null: removed
    };
    for (const Broken& c :
         {Broken{"azimuth", Value()}, Broken{"mapMode", Value("2")}, Broken{"up", Value(1.0)},
          Broken{"starLabelsFlag", Value(1)}, Broken{"selectedObjectId", Value(5)}}) {
        Value record = b.encode();
        if (c.value.isNull())
            record.dict()->erase(c.key);
        else
            (*record.dict())[c.key] = c.value;
        try {
            // The first record is intact, so one broken record anywhere makes the whole list fail,
            // and the error must name the broken key.
            Bookmark::decodeList(propertyListBinary(Value(ValueList{b.encode(), record})));
            ADD_FAILURE() << c.key << " should make the list unreadable";
        } catch (const BookmarkDecodingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Bookmark::decodeList("not a plist"), BookmarkDecodingError);
    // A single dictionary rather than a list is rejected.
    EXPECT_THROW(Bookmark::decodeList(propertyListBinary(b.encode())), BookmarkDecodingError);
}

TEST(Bookmark, SkyViewRoundTrip) {
    TempHome home;
    TapFixture f;
    ASSERT_TRUE(f.betelgeuse);
    // Longitude and latitude are given in radians: -0.1 degree and 0.5 rad. The bookmark stores
    // degrees, so 0.5 rad reads as 28.64788975654116 and the longitude as -0.1.
    Location::current()->setWithLongitude(-0.1 * kPi / 180, 0.5);
    f.sky->setJulianDate(2459000.75);
    f.sky->setNowFlag(false);
    f.sky->trackingFlag = true;
    f.sky->altitude = 0.4;
    f.sky->azimuth = 2.5;
    f.sky->galacticGridFlag = true;
    f.sky->constellationArtFlag = false;
    f.sky->starLimitingMagnitudeParameter = 0.5;
    f.sky->pivotDistance = 3e-9;
    f.sky->setSelectedObject(f.betelgeuse);
    const Bookmark made = f.sky->makeBookmark();
    EXPECT_EQ(made.latitude, 28.64788975654116);
    EXPECT_NEAR(made.longitude, -0.1, 1e-15);
    EXPECT_EQ(made.version, std::optional<std::int64_t>(1));
    EXPECT_EQ(made.name, "");
    EXPECT_TRUE(made.autoOrientFlag);
    EXPECT_EQ(made.selectedObjectId, f.betelgeuse->uniqueId());
    EXPECT_FALSE(made.pivotObjectId);
    // The bookmark is applied from its encoded and decoded form, so what is tested is the stored
    // record.
    const Bookmark stored = Bookmark::decodeList(Bookmark::encodeList({made}))[0];

    // Another view, elsewhere and elsewhen, takes the bookmarked state back.
    TapFixture g;
    RecordingButton now;
    g.sky->nowButton = &now;
    g.sky->trackingFlag = true;
    // Set on beforehand so the test can see that applying a bookmark turns the location manager
    // off.
    Location::current()->useLocationManager = true;
    g.sky->applyBookmark(stored);
    g.sky->nowButton = nullptr;
    const auto location = Location::current();
    EXPECT_FALSE(location->useLocationManager);
    EXPECT_NEAR(location->latitude, 0.5, 1e-15);
    EXPECT_NEAR(location->longitude, -0.1 * kPi / 180, 1e-15);
    EXPECT_EQ(g.sky->julianDate(), 2459000.75);
    EXPECT_FALSE(g.sky->nowFlag());
    EXPECT_FALSE(now.on || now.selected);
    EXPECT_EQ(g.sky->camera.forward, f.sky->camera.forward);
    EXPECT_EQ(g.sky->camera.up, f.sky->camera.up);
    EXPECT_EQ(g.sky->camera.position, f.sky->camera.position);
    EXPECT_EQ(g.sky->camera.fieldOfView, 0.5);
    // right is rebuilt as forward × up rather than copied from the record.
    EXPECT_EQ(g.sky->camera.right, f.sky->camera.forward.cross(f.sky->camera.up));
    EXPECT_EQ(g.sky->altitude, 0.4);
    EXPECT_EQ(g.sky->azimuth, 2.5);
    EXPECT_TRUE(g.sky->galacticGridFlag);
    EXPECT_FALSE(g.sky->constellationArtFlag);
    EXPECT_EQ(g.sky->starLimitingMagnitudeParameter, 0.5);
    EXPECT_EQ(g.sky->pivotDistance, 3e-9);
    EXPECT_FALSE(g.sky->trackingFlag); // a bookmarked view is not turned by the device
    EXPECT_TRUE(g.betelgeuseSelected());
    EXPECT_FALSE(g.card->hidden);

    // A bookmark whose selection no longer resolves clears it and hides the card.
    Bookmark gone = stored;
    // The id resolves to no object, so the selection is cleared.
    gone.selectedObjectId = "cNoSuchComet";
    g.sky->applyBookmark(gone);
    EXPECT_FALSE(g.sky->selectedObject());
    EXPECT_TRUE(g.card->hidden);
}

TEST(Bookmark, BadRecordsNeverGiveABrokenCamera) {
    TempHome home;
    ControllerFixture f;
    f.sky->loadSettings();
    // A fixed screen width keeps minimumFieldOfView, which the "no field" case compares with, the
    // same in every case.
    f.sky->camera.screenWidth = 768;
    const double nan = std::nan("");
    Bookmark base;
    base.forward = {1, 0, 0};
    base.up = {0, 0, 1};
    base.fieldOfView = 1;

    struct Case {
        const char* what;
        std::function<void(Bookmark&)> change;
        std::function<void(const SkyViewController&)> check;
    };
    const std::vector<Case> cases = {
        {"two-number up",
         [](Bookmark& b) {
             // A two-number up is filled out to (0, 1, 0), and right follows from forward × up.
             b.up = {0, 1};
         },
         [](const SkyViewController& s) {
             EXPECT_EQ(s.camera.up, Vec3d(0, 1, 0));
             EXPECT_EQ(s.camera.right, Vec3d(1, 0, 0).cross(Vec3d(0, 1, 0)));
         }},
        {"right ignored",
         [](Bookmark& b) {
             // A stored right is never used; it is recomputed from forward and up.
             b.right = {5, 5, 5};
         },
         [](const SkyViewController& s) { EXPECT_EQ(s.camera.right, Vec3d(1, 0, 0).cross(Vec3d(0, 0, 1))); }},
        {"not finite forward",
         [nan](Bookmark& b) {
             // A non-finite forward falls back to (0, 0, -1).
             b.forward = {nan, 0, 1};
         },
         [](const SkyViewController& s) { EXPECT_EQ(s.camera.forward, Vec3d(0, 0, -1)); }},
        {"up along forward",
         [](Bookmark& b) {
             // Here up lies along forward, (-2, 0, 0) against (1, 0, 0). The camera's up must
             // still come out unit length and perpendicular to forward.
             b.up = {-2, 0, 0};
         },
         [](const SkyViewController& s) {
             EXPECT_NEAR(s.camera.up.length(), 1, 1e-12);
             EXPECT_NEAR(s.camera.up.dot(s.camera.forward), 0, 1e-12);
         }},
        {"not finite field", [nan](Bookmark& b) { b.fieldOfView = nan; },
         [](const SkyViewController& s) { EXPECT_EQ(s.camera.fieldOfView, kPi / 2); }},
        {"huge field", [](Bookmark& b) { b.fieldOfView = 10; },
         [](const SkyViewController& s) { EXPECT_EQ(s.camera.fieldOfView, kPi / 2); }},
        {"no field", [](Bookmark& b) { b.fieldOfView = -1; },
         [](const SkyViewController& s) { EXPECT_EQ(s.camera.fieldOfView, s.minimumFieldOfView()); }},
        {"not finite date and angles",
         [nan](Bookmark& b) {
             b.julianDate = nan;
             b.altitude = INFINITY;
             b.latitude = nan;
         },
         [](const SkyViewController& s) {
             EXPECT_TRUE(std::isfinite(s.julianDate()));
             EXPECT_TRUE(std::isfinite(s.altitude));
             EXPECT_TRUE(std::isfinite(Location::current()->latitude));
         }},
        {"unknown map mode", [](Bookmark& b) { b.mapMode = 5; },
         [](const SkyViewController& s) { EXPECT_EQ(s.mapMode(), MapMode::planetarium); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is reset to π/2 before each case. A non-finite field that leaves the field
        // unchanged therefore reads as π/2, the same value the huge-field case expects from
        // clamping.
        f.sky->camera.fieldOfView = kPi / 2;
        Bookmark b = base;
        c.change(b);
        f.sky->applyBookmark(b);
        c.check(*f.sky);
        EXPECT_TRUE(std::isfinite(f.sky->camera.fieldOfView));
        EXPECT_NEAR(f.sky->camera.forward.length(), 1, 1e-12);
        // One frame is run after applying the bookmark so that state derived from it is checked
        // too, not only what applyBookmark set.
        f.sky->update();
        const Camera& cam = f.sky->camera;
        for (double v : {cam.forward[0], cam.forward[1], cam.forward[2], cam.up[0], cam.up[1], cam.up[2],
                         cam.fieldOfView, f.sky->altitude, f.sky->azimuth, f.sky->julianDate()})
            EXPECT_TRUE(std::isfinite(v));
        f.sky->saveSettings();
        // The settings file is read back and only the entries holding doubles are checked, so no
        // NaN or infinity is written to disk.
        const auto stored = UserDefaults::decode(readTextFile(UserDefaults::standard().filePath()));
        ASSERT_TRUE(stored);
        for (const auto& [key, value] : *stored) {
            if (value.isDouble()) {
                EXPECT_TRUE(std::isfinite(*value.asNumber())) << key;
            }
        }
    }
}
