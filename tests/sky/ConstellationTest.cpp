/*
 * Tests the constellation figures: building one from a figure dictionary and writing it back,
 * loading figure lists and binary line-vertex files, the stored line-style setting, the artwork
 * placement tool, the "c" identifiers shared with comets, and finding the constellation that holds
 * a direction or an object seen from the Earth. Constellation keeps its list, line vertices, style
 * and placement index as shared static state, so the fixture resets that state and installs a fake
 * sky view before each test. It then clears it again afterwards, together with the unique-id
 * sources and the language. Tests switch the fake view's latin flag to choose whether a
 * constellation reports its Latin name or its translation.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/PropertyList.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "sky/Constellation.h"
#include "sky/ConstellationID.h"
#include "sky/MeteorShower.h"
#include "sky/Star.h"
#include "sky/VertexFile.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// π to double precision, used to turn hours and degrees into radians and to place a figure at the
// pole.
constexpr double kPi = 3.141592653589793;

// Builds the n numbers 0.5, 1.5, …, n − 0.5. Twelve of them make the four corner vectors of a
// figure, so v1 is (0.5, 1.5, 2.5) and v4 is (9.5, 10.5, 11.5); eleven or thirteen are refused.
ValueList corners(std::size_t n) {
    ValueList list(n);
    for (std::size_t i = 0; i < n; ++i)
        list[i].storage = double(i) + 0.5;
    return list;
}

// A complete figure whose names, image file, genitive and link are all built from name, so figures
// in one file can be told apart. Passing std::nullopt leaves out the vertexCoordinates key
// altogether.
Value figure(const std::string& name, std::optional<ValueList> vertexCoordinates = corners(12)) {
    ValueDict d;
    d["name"] = Value(name);
    d["names"] = Value(ValueDict{{"default", Value(name + " (default)")}, {"de", Value(name + " (de)")}});
    // Stored as the text "0.5", which the reader must still take as the number 0.5.
    d["ra"] = Value("0.5");
    d["dec"] = Value(0.25);
    d["imageFileName"] = Value(name);
    d["originalAspectRatio"] = Value(1.5);
    if (vertexCoordinates) d["vertexCoordinates"] = Value(*vertexCoordinates);
    d["magnitude"] = Value(2.5);
    d["linesOffset"] = Value(10);
    d["linesLength"] = Value(4);
    d["abbreviation"] = Value("Abc");
    d["genitive"] = Value(name + "is");
    d["area"] = Value(722.5);
    d["wikilinks"] = Value(ValueDict{{"en", Value(name + "_(constellation)")}});
    return Value(d);
}

// Restores the shared constellation state, the sky view and the language after each test.
struct ConstellationFixture : ::testing::Test {
    TempHome home;
    // Read when the fixture is built, before any test changes it, so TearDown can put it back.
    std::string language = Translate::translateLanguage();
    std::shared_ptr<FakeSkyViewState> view = std::make_shared<FakeSkyViewState>();
    // Resetting before installing the view means every test starts with no loaded figures, line
    // vertices or placement state.
    void SetUp() override {
        Constellation::reset();
        SkyViewState::setShared(view);
    }
    void TearDown() override {
        Constellation::reset();
        SkyViewState::setShared(nullptr);
        // Clearing the sources undoes registerUniqueIds and any comet lookup a test installed.
        CelestialObject::setUniqueIdSources({});
        Translate::setTranslateLanguage(language);
    }
};

} // namespace

// The position is 100 times the unit vector for ra and dec in radians. The unique id is "c"
// followed by the index, here 0.
TEST_F(ConstellationFixture, FigureDictionary) {
    auto c = Constellation::initWithConstellationDictionary(figure("Lyra"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->commonName, "Lyra");
    EXPECT_DOUBLE_EQ(c->ra, 0.5); // numeric text is read as a number
    EXPECT_DOUBLE_EQ(c->dec, 0.25);
    // With ra 0.5 and dec 0.25, x = 100 · 0.9689 · 0.8776 ≈ 85.03 and z = 100 · 0.2474 ≈ 24.74.
    EXPECT_NEAR(c->_position[0], 100 * std::cos(0.25) * std::cos(0.5), 1e-12);
    EXPECT_NEAR(c->_position[2], 100 * std::sin(0.25), 1e-12);
    EXPECT_EQ(c->v1, Vec3f(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(c->v4, Vec3f(9.5f, 10.5f, 11.5f));
    EXPECT_FLOAT_EQ(c->magnitude, 2.5f);
    EXPECT_EQ(c->linesOffset, 10);
    EXPECT_EQ(c->linesLength, 4);
    EXPECT_FLOAT_EQ(c->area, 722.5f);
    EXPECT_EQ(c->uniqueId(), "c0");

    // The pole of the sky.
    ValueDict pole{{"ra", Value(0.0)}, {"dec", Value(kPi / 2)}, {"vertexCoordinates", Value(corners(12))}};
    // Only ra, dec and corners: dec π/2 puts the position at (0, 0, 100), and a missing name gives
    // an empty common name rather than none.
    auto p = Constellation::initWithConstellationDictionary(Value(pole));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->_position[0], 0, 1e-12);
    EXPECT_NEAR(p->_position[2], 100, 1e-12);
    EXPECT_EQ(p->commonName, ""); // present, empty
    // With Latin names on, name() passes the empty common name through unchanged and does not fall
    // back to "?".
    view->latin = true;
    EXPECT_EQ(p->name(), "");
}

// Exactly twelve numbers are needed. Too few, too many, no key or text in place of a list all give
// no constellation.
TEST_F(ConstellationFixture, BadCornersMakeNoConstellation) {
    EXPECT_FALSE(Constellation::initWithConstellationDictionary(figure("A", corners(11))));
    EXPECT_FALSE(Constellation::initWithConstellationDictionary(figure("A", corners(13))));
    EXPECT_FALSE(Constellation::initWithConstellationDictionary(figure("A", std::nullopt)));
    ValueDict text = *figure("A").dict();
    text["vertexCoordinates"] = Value("1 2 3");
    EXPECT_FALSE(Constellation::initWithConstellationDictionary(Value(text)));
}

// The language picks an entry of names. With the view not in Latin the translation is the name and
// the Latin name moves to otherNames; in Latin the two swap.
TEST_F(ConstellationFixture, LatinAndTranslatedNamesSwap) {
    Translate::setTranslateLanguage("de");
    auto c = Constellation::initWithConstellationDictionary(figure("Lyra"));
    view->latin = false;
    EXPECT_EQ(c->name(), "Lyra (de)");
    EXPECT_EQ(c->otherNames(), "Lyra");
    EXPECT_EQ(c->tableSubtext(), "Lyra");
    // Whatever the position, the summary holds the other name and three empty fields.
    EXPECT_EQ(c->summaryFieldsFromPosition(Vec3d(1, 2, 3)), (std::vector<std::string>{"Lyra", "", "", ""}));
    view->latin = true;
    EXPECT_EQ(c->name(), "Lyra");
    EXPECT_EQ(c->otherNames(), "Lyra (de)");
    EXPECT_EQ(c->summaryFieldsFromPosition(Vec3d()).front(), "Lyra (de)");
    // No "fr" entry exists, so the other name falls back to the "default" entry.
    Translate::setTranslateLanguage("fr");
    EXPECT_EQ(c->otherNames(), "Lyra (default)");

    // A default-built constellation has no names: it shows "?" in either mode, has no other names
    // and no meaningful distance.
    Constellation bare;
    EXPECT_EQ(bare.name(), "?");
    view->latin = false;
    EXPECT_EQ(bare.name(), "?");
    EXPECT_FALSE(bare.otherNames());
    EXPECT_FALSE(bare.distanceIsMeaningful());
}

// dictionary() leaves out names and area. After a binary property-list round trip these come back
// empty and zero, and every other field comes back equal.
TEST_F(ConstellationFixture, DictionaryFormRoundTrips) {
    auto c = Constellation::initWithConstellationDictionary(figure("Lyra"));
    Value form = c->dictionary();
    EXPECT_FALSE(form.find("names"));
    EXPECT_FALSE(form.find("area"));
    auto back = Constellation::initWithConstellationDictionary(*parsePropertyList(propertyListBinary(form)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->commonName, c->commonName);
    EXPECT_EQ(back->v1, c->v1);
    EXPECT_EQ(back->v3, c->v3);
    EXPECT_EQ(back->_position, c->_position);
    EXPECT_EQ(back->magnitude, c->magnitude);
    EXPECT_EQ(back->linesOffset, c->linesOffset);
    EXPECT_EQ(back->linesLength, c->linesLength);
    EXPECT_EQ(back->abbreviation, c->abbreviation);
    EXPECT_EQ(back->genitive, c->genitive);
    EXPECT_EQ(back->imageFileName, c->imageFileName);
    EXPECT_EQ(back->_wikilinks, c->_wikilinks);
    EXPECT_TRUE(back->names.empty());
    EXPECT_EQ(back->area, 0.0f);
}

// A figure without corners and a plain string are skipped without taking an index, so C ends up
// second with id "c1".
TEST_F(ConstellationFixture, FigureFileSkipsBadElements) {
    TempDir dir;
    ValueList array{figure("A"), figure("B", std::nullopt), Value("not a figure"), figure("C")};
    writePropertyListFile(dir.path() / "f.plist", Value(array));
    Constellation::loadConstellationsFromPath(dir.path() / "f.plist");
    auto& list = Constellation::constellations();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->commonName, "C");
    EXPECT_EQ(list[1]->uniqueId(), "c1");

    // A file that is not a property list keeps the list; a top level that is no array empties it.
    writeFileAtomically(dir.path() / "bad.plist", "not a plist");
    // An unparseable file leaves the loaded list as it was, while a readable file whose top level
    // is a dictionary empties it.
    Constellation::loadConstellationsFromPath(dir.path() / "bad.plist");
    EXPECT_EQ(Constellation::constellations().size(), 2u);
    writePropertyListFile(dir.path() / "dict.plist", figure("A"));
    Constellation::loadConstellationsFromPath(dir.path() / "dict.plist");
    EXPECT_TRUE(Constellation::constellations().empty());
}

// Clearing the rebuild flag first shows that loading sets it. Each stored point becomes a Vec4f
// with w = 1.
TEST_F(ConstellationFixture, LineVertices) {
    TempDir dir;
    std::vector<Vec3f> points{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    writeFileAtomically(dir.path() / "v.bin", VertexFile::encode(points));
    Constellation::setLineVertexBufferNeedsRebuild(false);
    Constellation::loadLineVerticesFromPath(dir.path() / "v.bin");
    EXPECT_EQ(Constellation::constellationLinesVertexCount(), 4);
    EXPECT_EQ(Constellation::lineVertexCount(), 4);
    ASSERT_EQ(Constellation::lineVertices().size(), 4u);
    EXPECT_EQ(Constellation::lineVertices()[3], Vec4f(10, 11, 12, 1));
    EXPECT_TRUE(Constellation::lineVertexBufferNeedsRebuild());

    // A file one byte short is refused as a whole.
    std::string bytes = VertexFile::encode(points);
    // A truncated file is refused whole: the four vertices loaded before are dropped, not kept.
    writeFileAtomically(dir.path() / "short.bin", bytes.substr(0, bytes.size() - 1));
    Constellation::loadLineVerticesFromPath(dir.path() / "short.bin");
    EXPECT_EQ(Constellation::lineVertexCount(), 0);
    EXPECT_TRUE(Constellation::lineVertices().empty());

    // An encoded empty list loads as zero vertices.
    writeFileAtomically(dir.path() / "empty.bin", VertexFile::encode({}));
    Constellation::loadLineVerticesFromPath(dir.path() / "empty.bin");
    EXPECT_EQ(Constellation::lineVertexCount(), 0);
}

// Stored 2 and 3 select classic and chinese, while missing, 7 and −1 all fall back to vintor.
TEST_F(ConstellationFixture, StyleSetting) {
    struct Case {
        std::optional<std::int64_t> stored;
        ConstellationLineStyle expected;
    } cases[] = {{std::nullopt, ConstellationLineStyle::vintor},
                 {2, ConstellationLineStyle::classic},
                 {3, ConstellationLineStyle::chinese},
                 {7, ConstellationLineStyle::vintor},
                 {-1, ConstellationLineStyle::vintor}};
    for (const Case& c : cases) {
        UserDefaults::standard().set("constellationLinesStyle", c.stored ? Value(*c.stored) : Value());
        // Setting quelmark before each load shows that loadSettings replaces the current style
        // rather than keeping it.
        Constellation::setLinesStyle(ConstellationLineStyle::quelmark);
        Constellation::loadSettings();
        EXPECT_EQ(Constellation::linesStyle(), c.expected);
    }
    // Saving writes classic back as the integer 2.
    Constellation::setLinesStyle(ConstellationLineStyle::classic);
    Constellation::saveSettings();
    EXPECT_EQ(UserDefaults::standard().integerValue("constellationLinesStyle"), 2);
}

// The vintor figures hold 88 constellations, and their line vertices come in pairs, so the count
// is even.
TEST_F(ConstellationFixture, BuiltInStylesLoadAndReplaceTheList) {
    Constellation::setLinesStyle(ConstellationLineStyle::vintor);
    Constellation::loadConstellations();
    ASSERT_EQ(Constellation::constellations().size(), 88u);
    EXPECT_GT(Constellation::lineVertexCount(), 1000);
    EXPECT_EQ(Constellation::lineVertexCount() % 2, 0);
    auto andromeda = Constellation::constellations().front();
    EXPECT_EQ(andromeda->commonName, "Andromeda");
    EXPECT_EQ(andromeda->abbreviation, "And");

    for (auto style : {ConstellationLineStyle::quelmark, ConstellationLineStyle::classic,
                       ConstellationLineStyle::chinese}) {
        // Each style load builds new objects, so the front pointer changes even when the first
        // figure has the same name.
        auto before = Constellation::constellations().front();
        Constellation::setLinesStyle(style);
        Constellation::loadConstellations();
        EXPECT_FALSE(Constellation::constellations().empty()) << styleWord(style);
        EXPECT_NE(Constellation::constellations().front(), before);
        EXPECT_GT(Constellation::lineVertexCount(), 0) << styleWord(style);
    }
}

TEST_F(ConstellationFixture, ArtworkAndPlacementTool) {
    Constellation::loadConstellations();
    Constellation::initTextures();
    EXPECT_TRUE(Constellation::haveTextures());
    auto picture = Constellation::constellations().front()->image();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->path);

    // Stepping forward from 87 wraps to 0 and ends placing; stepping back from 0 wraps to 87.
    Constellation::setConstellationBeingPlaced(87);
    Constellation::setPlacingConstellation(true);
    Constellation::nextConstellationImageForPlacement();
    EXPECT_EQ(Constellation::constellationBeingPlaced(), 0);
    EXPECT_FALSE(Constellation::placingConstellation());
    Constellation::previousConstellationImageForPlacement();
    EXPECT_EQ(Constellation::constellationBeingPlaced(), 87);

    // The export reads back as the same figures.
    Constellation::saveConstellations();
    auto saved = readPropertyListFile(pathForDocumentsFile("constellations_vintor.plist"));
    ASSERT_TRUE(saved && saved->list());
    EXPECT_EQ(saved->list()->size(), 88u);
    EXPECT_EQ(*saved->list()->front().find("name")->asString(), "Andromeda");

    // With the state reset, stepping forward stays at 0.
    Constellation::reset();
    Constellation::nextConstellationImageForPlacement();
    EXPECT_EQ(Constellation::constellationBeingPlaced(), 0);
}

// "c" followed by a plain number below the number of loaded constellations is a constellation; every
// other "c" identifier goes to the comets.
TEST_F(ConstellationFixture, IdentifiersSharedWithComets) {
    Constellation::loadConstellations();
    auto comet = std::make_shared<Constellation>();
    std::string askedFor;
    // After the built-in registration, only the comet lookup is replaced, with one that records
    // the text after "c".
    Constellation::registerUniqueIds();
    auto sources = CelestialObject::uniqueIdSources();
    sources.cometWithSystematicName = [&](const std::string& s) -> CelestialObjectPtr {
        askedFor = s;
        return comet;
    };
    CelestialObject::setUniqueIdSources(sources);

    EXPECT_EQ(CelestialObject::findByUniqueId("c0"), Constellation::constellations()[0]);
    EXPECT_EQ(CelestialObject::findByUniqueId("c87"), Constellation::constellations()[87]);
    // "c88" is past the 88 loaded figures, "c01" has a leading zero, and the rest are not plain
    // digits, so each goes to the comet lookup with the "c" removed.
    for (const char* id : {"c88", "c01", "c1P", "c-1", "c+1", "cC/2020 F3"}) {
        askedFor.clear();
        EXPECT_EQ(CelestialObject::findByUniqueId(id), comet) << id;
        EXPECT_EQ(askedFor, std::string(id).substr(1)) << id;
    }
}

// The constellation of objects' directions, through the loaded figures: the IAU boundaries at J2000.
TEST_F(ConstellationFixture, ObjectsFindTheirConstellation) {
    Constellation::loadConstellations();
    auto direction = [](double raHours, double decDegrees) {
        // Hours times π/12 and degrees times π/180 give radians; the direction is a unit vector.
        double ra = raHours * kPi / 12, dec = decDegrees * kPi / 180;
        return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
    };
    struct Case {
        double ra, dec;
        const char* name;
    } cases[] = {
        {0.7123, 41.269, "Andromeda"},       // M 31
        {2.5303, 89.264, "Ursa Minor"},      // Polaris
        {5.5881, -5.391, "Orion"},           // M 42
        {3.4054, 49.861, "Perseus"},         // Mirfak
        {18.6156, 38.784, "Lyra"},           // Vega
        {9.0, 65.0, "Ursa Major"},           // 9h +65 deg
        {23.0 + 59.0 / 60, -89.0, "Octans"}, // next to the south pole
        {12.4433, -63.099, "Crux"},          // Acrux
    };
    for (const Case& c : cases) {
        auto found = Constellation::containing(direction(c.ra, c.dec));
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->commonName, c.name);
    }
    // Every label point lies in its own constellation.
    for (const auto& c : Constellation::constellations())
        EXPECT_EQ(Constellation::containing(c->position()), c) << *c->commonName;
}

// Objects of each kind find the constellation they stand in, seen from the Earth.
TEST_F(ConstellationFixture, ConstellationOfObjectsSeenFromEarth) {
    Constellation::loadConstellations();
    openFixtureStars();
    auto earth = std::make_shared<TestEarth>();

    // The Sun: in Sagittarius on 2000 January 1 and in Leo on 2027 August 20 (its ecliptic longitude
    // 280 and 147 degrees).
    auto sun = Star::getSun();
    ASSERT_TRUE(sun);
    struct Case {
        double jd;
        const char* name;
    } suns[] = {{2451544.5, "Sagittarius"}, {2461637.5, "Leo"}};
    for (const Case& c : suns) {
        // The Sun is looked up as seen from the test Earth's position at that date, and the date
        // is passed along as well.
        auto found = Constellation::containingObject(*sun, earth->positionAtTime(c.jd), c.jd);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->commonName, c.name);
    }

    // Meteor radiants are directions on the sky sphere: the Geminids' (RA 112, Dec +33) lies in
    // Gemini, the Leonids' (RA 152, Dec +22) in Leo.
    MeteorShower::loadShowers();
    for (const auto& [shower, name] : {std::pair{"Geminids", "Gemini"}, std::pair{"Leonids", "Leo"}}) {
        MeteorShowerPtr found;
        for (const auto& s : MeteorShower::meteorShowers())
            if (s->commonName == shower) found = s;
        ASSERT_TRUE(found) << shower;
        // A zero observer position still gives an answer, because a radiant is a direction on the
        // sky sphere.
        auto c = Constellation::containingObject(*found, Vec3d(), 2461406.5);
        ASSERT_TRUE(c) << shower;
        EXPECT_EQ(c->commonName, name);
    }
    // Emptied so that later tests do not see the loaded showers.
    MeteorShower::meteorShowers().clear();
    // The object at the observer's own place has no direction.
    EXPECT_FALSE(Constellation::containingObject(*sun, Vec3d(), 2451545.0));
}
