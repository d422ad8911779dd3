#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Json.h"
#include "foundation/NumberFormat.h"
#include "foundation/PropertyList.h"

using namespace orvella;

TEST(PropertyList, XmlRoundTripKeepsTypes) {
    Value v(ValueDict{{"b", true},
                      {"i", std::int64_t(-42)},
                      {"d", 2.5},
                      {"s", "text"},
                      {"date", Date{123}}, // XML property lists keep whole seconds
                      {"data", Bytes{1, 2, 255}},
                      {"list", ValueList{1, "two", 3.0}}});
    auto back = parsePropertyList(propertyListXml(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    EXPECT_FALSE(parsePropertyList("not a plist"));
}

TEST(Json, IntegersStayExact) {
    auto v = parseJson(R"({"id": 9007199254740993, "x": 1.5, "ok": true, "list": [1, "a"]})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("id")->asInt(), std::int64_t(9007199254740993));
    EXPECT_EQ(v->find("x")->asNumber(), 1.5);
    EXPECT_EQ(v->find("ok")->asBool(), true);
    EXPECT_EQ(*parseJson(toJson(*v)), *v);
    EXPECT_FALSE(parseJson("{broken"));
}

TEST(Base64, RoundTrip) {
    for (std::size_t n = 0; n < 8; ++n) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i)
            b.push_back(std::uint8_t(i * 37 + 200));
        EXPECT_EQ(base64Decode(base64Encode(b)), b) << n;
    }
    EXPECT_EQ(base64Encode(Bytes{'M', 'a'}), "TWE=");
    EXPECT_FALSE(base64Decode("TW=E"));
}

TEST(NumberParsing, CLocaleWholeText) {
    EXPECT_EQ(parseDoubleC("1.5"), 1.5);
    EXPECT_EQ(parseDoubleC("-2e3"), -2000.0);
    EXPECT_FALSE(parseDoubleC(" 2"));
    EXPECT_FALSE(parseDoubleC("2x"));
    EXPECT_FALSE(parseDoubleC(""));
    EXPECT_FALSE(parseDoubleC("1,5"));
}

TEST(Files, AtomicWriteAndDocumentsPath) {
    test::TempHome home;
    auto p = pathForDocumentsFile("Location.plist");
    EXPECT_EQ(p, home.path() / "Location.plist");
    EXPECT_TRUE(writeFileAtomically(home.path() / "sub" / "f.txt", "one"));
    EXPECT_TRUE(writeFileAtomically(home.path() / "sub" / "f.txt", "two"));
    EXPECT_EQ(readFile(home.path() / "sub" / "f.txt"), "two");
    // Only the file itself is left behind: no temporary files.
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(home.path() / "sub"))
        ++n;
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(writeFileAtomically("/proc/nonexistent/f.txt", "x"));
}

TEST(Bundle, ResourceLookup) {
    EXPECT_TRUE(bundleResource("timeData", "plist"));
    EXPECT_FALSE(bundleResource("noSuchFile", "plist"));
    EXPECT_EQ(pathForBundleFile("Info.plist").filename(), "Info.plist");
    EXPECT_DEATH(pathForBundleFile("missing.bin"), "Missing resource missing.bin");
}
