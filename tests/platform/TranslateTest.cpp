#include <cstdlib>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/PropertyList.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {

// A resources folder holding small translation tables, for one test.
class TranslationFixture {
public:
    TranslationFixture() {
        if (const char* old = std::getenv("ORVELLA_RESOURCES")) previous_ = old;
        setenv("ORVELLA_RESOURCES", dir_.path().c_str(), 1);
        table("en",
              {{"Moon", "Moon"}, {"Catalog", "Catalog"}, {"million", "million"}, {"N", "N"}, {"S", "S"}});
        table("de", {{"Moon", "Mond"}, {"million", "Millionen"}, {"S", "S"}});
        table("pt", {{"Moon", "Lua"}});
        table("zh-Hans", {{"Moon", "月球"}});
        table("zh-Hant", {{"Moon", "月亮"}});
        // A value that is not text makes the whole table unreadable.
        writePropertyListFile(dir_.path() / "translate-fr.plist", Value(ValueDict{{"Moon", 3}}));
    }
    ~TranslationFixture() {
        if (previous_.empty())
            unsetenv("ORVELLA_RESOURCES");
        else
            setenv("ORVELLA_RESOURCES", previous_.c_str(), 1);
        setTranslationLookup(nullptr);
        Translate::setTable(std::nullopt);
        Translate::setDefaultTable(std::nullopt);
        Translate::setTranslateLanguage("en");
        setLocalisationLocale(std::nullopt);
        manualMainQueue()->runPending();
    }
    void table(const std::string& code, const ValueDict& entries) {
        writePropertyListFile(dir_.path() / ("translate-" + code + ".plist"), Value(entries));
    }

private:
    test::TempDir dir_;
    std::string previous_;
};

// Counts "TranslateLanguageChanged" as main-queue observers see it.
struct ChangeCounter {
    int count = 0;
    ObserverToken token{NotificationCenter::shared().addMainObserver(
        Translate::languageDidChange(), [this](const std::string&, const Value&) { ++count; })};
};

} // namespace

TEST(Translate, ResolutionTable) {
    TranslationFixture fixture;
    struct Case {
        const char* requested;
        const char* resolved;
    };
    const Case cases[] = {
        {"pt-BR", "pt"},      // pt-BR, then pt
        {"zh-TW", "zh-Hant"}, // alias at once
        {"zh-HK", "zh-Hant"},
        {"zh-Hans-CN", "zh-Hans"},
        {"zh_CN", "zh-Hans"},      // not an alias with "_": cut to zh, which maps to zh-Hans
        {"zh-Hant-TW", "zh-Hant"}, // cut to zh-Hant
        {"de-AT", "de"},
        {"de_DE", "de"},
        {"xx-YY", "en"},
        {"tlh", "en"}, // unknown codes end at English
        {"", "en"},
        {"DE-at", "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate::resolveLanguage(c.requested), c.resolved) << c.requested;
}

TEST(Translate, SetupWithStoredGerman) {
    test::TempHome home;
    TranslationFixture fixture;
    UserDefaults::standard().set("TranslateLanguage", "de-CH");
    ChangeCounter changes;
    Translate::setup();
    manualMainQueue()->runPending();
    EXPECT_EQ(changes.count, 2); // once from setLanguage, once for the locale
    EXPECT_EQ(Translate::translateLanguage(), "de");
    EXPECT_EQ(Translate::language2(), "de");
    EXPECT_EQ(UserDefaults::standard().stringValue("TranslateLanguage"), "de"); // the resolved code
    EXPECT_EQ(localizedString("Moon"), "Mond");
    EXPECT_EQ(localizedString("Catalog"), "Catalog"); // from the English table
    EXPECT_EQ(localizedString("Unheard of"), "Unheard of");
    EXPECT_EQ(localizedString(std::nullopt), "<nil>");
    EXPECT_EQ(translationOf(std::nullopt), std::nullopt);
    EXPECT_TRUE(Translate::hasTranslationOf("Moon"));
    EXPECT_FALSE(Translate::hasTranslationOf("Catalog"));
    EXPECT_EQ(localizedStrings({"Moon", "Catalog"}), (std::vector<std::string>{"Mond", "Catalog"}));
    EXPECT_TRUE(Translate::locale() && Translate::locale()->isAutoupdating());

    // The scale words of the number formatter follow the language too.
    setCurrentLocaleIdentifier("de_DE");
    EXPECT_EQ(MyNumberFormatter(NumberFormatter::withSignificantDigits(3)).string(2.5e6), "2,5 Millionen");
    EXPECT_EQ(latitudeString(-0.5), "28,648° S");
    setCurrentLocaleIdentifier(std::nullopt);
}

TEST(Translate, SetLanguageStoresOrRemovesTheChoice) {
    test::TempHome home;
    TranslationFixture fixture;
    Translate::setup();

    Translate::setLanguage("zh-HK");
    EXPECT_EQ(Translate::translateLanguage(), "zh-Hant");
    EXPECT_EQ(UserDefaults::standard().stringValue("TranslateLanguage"), "zh-Hant");
    EXPECT_EQ(localizedString("Moon"), "月亮");

    Translate::setLanguage("tlh-QO");
    EXPECT_EQ(Translate::translateLanguage(), "en");
    EXPECT_EQ(UserDefaults::standard().stringValue("TranslateLanguage"), "en");

    // Following the device removes the stored choice.
    UserDefaults::standard().set("AppleLanguages", ValueList{"pt-BR"});
    Translate::setLanguage(std::nullopt);
    EXPECT_EQ(UserDefaults::standard().object("TranslateLanguage"), std::nullopt);
    EXPECT_EQ(Translate::translateLanguage(), "pt");
    EXPECT_EQ(localizedString("Moon"), "Lua");
}

TEST(Translate, UnreadableTableFallsBackToEnglish) {
    test::TempHome home;
    TranslationFixture fixture;
    Translate::setup();
    Translate::setLanguage("fr");
    EXPECT_EQ(Translate::translateLanguage(), "fr");
    EXPECT_FALSE(Translate::table());
    EXPECT_EQ(UserDefaults::standard().stringValue("TranslateLanguage"), "fr");
    EXPECT_EQ(localizedString("Moon"), "Moon");
    EXPECT_FALSE(Translate::hasTranslationOf("Moon"));
}

TEST(Translate, VariantChoice) {
    TranslationFixture fixture;
    StringTable moon{{"default", "Moon"}, {"de", "Mond"}};
    Translate::setTranslateLanguage("de-AT");
    EXPECT_EQ(Translate::usingDictionary(moon, std::nullopt), "Mond");
    Translate::setTranslateLanguage("fr");
    EXPECT_EQ(Translate::usingDictionary(moon, std::nullopt), "Moon");
    EXPECT_EQ(Translate::usingDictionary(StringTable{}, "Luna"), "Luna");
    EXPECT_EQ(Translate::usingDictionary(std::nullopt, "Luna"), std::nullopt);
    Translate::setTranslateLanguage("zh-Hant");
    EXPECT_EQ(Translate::usingDictionary(StringTable{{"zh", "月"}, {"zh-Hant", "月亮"}}, std::nullopt),
              "月亮");
}

TEST(Translate, ChangesReachObserversOnTheMainQueue) {
    test::TempHome home;
    TranslationFixture fixture;
    manualMainQueue()->runPending(); // this thread is the main thread
    Translate::setup();
    manualMainQueue()->runPending();

    std::thread::id seen;
    int count = 0;
    ObserverToken token(NotificationCenter::shared().addObserver(Translate::languageDidChange(),
                                                                 [&](const std::string&, const Value&) {
                                                                     seen = std::this_thread::get_id();
                                                                     ++count;
                                                                 }));
    {
        SerialQueue setup("setup");
        setup.sync([] { Translate::setLanguage("de"); });
    }
    EXPECT_EQ(count, 0); // not delivered on the set-up queue
    manualMainQueue()->runPending();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(seen, std::this_thread::get_id());
}

TEST(Translate, MissingEnglishTableStopsTheProgram) {
    test::TempDir empty;
    EXPECT_DEATH(
        {
            setenv("ORVELLA_RESOURCES", empty.path().c_str(), 1);
            Translate::setup();
        },
        "translate-en");
}
