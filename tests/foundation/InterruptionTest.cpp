#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Json.h"

using namespace orvella;

// Reading and writing a large document under a scope stops at the first interruption point after the
// scope says so, well before the end of the document; without a scope nothing is asked.
TEST(Interruption, JsonWorkStopsBetweenPartsOfADocumentOnceAsked) {
    std::string text = R"({"version": 3, "objects": [)";
    for (int i = 0; i < 40000; ++i) // some 1.3 MiB
        text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "radii": [1, 2, 3]})";
    text += "]}";
    const nlohmann::json parsed = parseJsonDocument(text);
    const Value value = *parseJson(text);
    struct Case {
        const char* what;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"parsing", [&] { parseJsonDocument(text); }},
        {"a document to a value", [&] { valueFromJson(parsed); }},
        {"a value to a document", [&] { toJson(value); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        {
            InterruptionScope scope([&] { return ++asked > 0; });
            EXPECT_THROW(c.work(), WorkInterrupted);
        }
        EXPECT_EQ(asked, 1);
        EXPECT_NO_THROW(c.work());
        EXPECT_EQ(asked, 1);
    }
}

// A large file (a stored feed copy read at start-up) is read in parts: under a scope the read stops after
// the first part once the scope says so, the file closed; without one the whole file comes back.
TEST(Interruption, ReadingAFileStopsBetweenItsPartsOnceAsked) {
    test::TempDir dir;
    const auto path = dir.path() / "copy.json";
    std::string bytes;
    for (long long i = 0; bytes.size() < (std::size_t(3) << 20) + 12345; ++i)
        bytes += std::to_string(i * 7919 % 100003) + ",";
    std::ofstream(path, std::ios::binary) << bytes;
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto filesBefore = openFiles();
    int asked = 0;
    {
        InterruptionScope scope([&] { return ++asked > 0; });
        EXPECT_THROW(readFile(path), WorkInterrupted);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(openFiles(), filesBefore);
    EXPECT_EQ(readFile(path), bytes);
    {
        InterruptionScope scope([&] { return false; });
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_EQ(readFile(dir.path() / "none"), std::nullopt);
}

// A scope is its thread's only while it lives, and the one it replaced comes back after it.
TEST(Interruption, ScopesNestAndBelongToTheirThread) {
    EXPECT_FALSE(interruptible());
    EXPECT_NO_THROW(interruptionPoint());
    {
        InterruptionScope outer([] { return true; });
        EXPECT_THROW(interruptionPoint(), WorkInterrupted);
        {
            InterruptionScope inner([] { return false; });
            EXPECT_NO_THROW(interruptionPoint());
        }
        EXPECT_THROW(interruptionPoint(), WorkInterrupted);
        bool elsewhere = true;
        std::thread([&] { elsewhere = interruptible(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(interruptible());
}
