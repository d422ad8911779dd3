#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "platform/Translate.h"

using namespace orvella;

namespace {

std::filesystem::path sourceDirectory() {
    return test::fixturePath("").parent_path().parent_path().parent_path() / "src";
}

} // namespace

// Every key the code asks for by name ("$SYMBOLIC" literals and localizedString("...") literals) must be
// in the English table; tools/data/make_translations.py collects them.
TEST(TranslationTable, EveryKeyUsedInCodeIsInTheEnglishTable) {
    auto english = Translate::loadTable("en");
    ASSERT_TRUE(english) << "resources/translate-en.plist is missing or not a table of texts";
    const std::regex symbolic(R"re("(\$[A-Z0-9_]*[A-Z][A-Z0-9_]*)")re");
    const std::regex lookup(R"re(localizedString\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");

    std::set<std::string> missing;
    int files = 0;
    ASSERT_TRUE(std::filesystem::is_directory(sourceDirectory())) << sourceDirectory();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDirectory())) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::string code = test::readTextFile(entry.path());
        for (const std::regex* re : {&symbolic, &lookup}) {
            for (auto it = std::sregex_iterator(code.begin(), code.end(), *re); it != std::sregex_iterator();
                 ++it) {
                std::string key = (*it)[1];
                if (key.find('\\') != std::string::npos) continue; // escaped literals are checked by eye
                if (!english->count(key)) missing.insert(key + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    EXPECT_GT(files, 10);
    std::string list;
    for (const auto& m : missing)
        list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "keys missing from translate-en.plist:" << list;
}

TEST(TranslationTable, SymbolicKeysHaveEnglishTextsAndTheLanguageListStartsWithTheDevice) {
    auto english = Translate::loadTable("en");
    ASSERT_TRUE(english);
    for (const auto& [key, text] : *english) {
        EXPECT_FALSE(text.empty()) << key;
        if (key.starts_with("$")) {
            EXPECT_NE(text, key);
        }
    }
    EXPECT_EQ(english->at("$APP_NAME"), "Orvella");
    EXPECT_EQ(english->at("N"), "N");

    auto path = bundleResource("languages", "plist");
    ASSERT_TRUE(path);
    auto list = readPropertyListFile(*path);
    ASSERT_TRUE(list && list->list() && !list->list()->empty());
    const ValueList& rows = *list->list();
    EXPECT_EQ(rows.front().find("language")->asString(), "System Default");
    EXPECT_EQ(rows.front().find("iso")->asString(), "xx");
    for (const Value& row : rows) {
        ASSERT_TRUE(row.dict() && row.dict()->size() == 2);
        auto iso = row.find("iso")->asString();
        ASSERT_TRUE(iso && row.find("language")->asString());
        if (*iso != "xx") {
            EXPECT_TRUE(Translate::hasTableFor(*iso)) << *iso;
        }
    }
}
