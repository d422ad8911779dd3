#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// A store's write (a feed's stored copy, tens of mebibytes) goes in parts: under a scope it stops between
// two parts once the scope says so, the old file whole and the temporary removed. A staged write is put in
// place by its commit only; one never committed leaves nothing behind.
TEST(Interruption, WritingAFileStopsBetweenItsPartsAndLeavesTheOldFileWhole) {
    test::TempDir dir;
    const auto path = dir.path() / "store.json";
    const std::string old = R"({"version": 3, "objects": []})";
    std::ofstream(path, std::ios::binary) << old;
    const std::string bytes((std::size_t(3) << 20) + 12345, 'x');
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    const std::function<void()> writes[] = {[&] { writeFileAtomically(path, bytes); },
                                            [&] { StagedWrite::write(path, bytes); }};
    for (const auto& write : writes)
        for (int partsWritten : {1, 2, 3}) {
            SCOPED_TRACE(partsWritten);
            int asked = 0;
            {
                InterruptionScope scope([&] { return ++asked >= partsWritten; });
                EXPECT_THROW(write(), WorkInterrupted);
            }
            EXPECT_EQ(asked, partsWritten);
            EXPECT_EQ(test::readTextFile(path), old);
            EXPECT_EQ(entries(), before);
        }
    {
        InterruptionScope scope([] { return false; });
        std::unique_ptr<StagedWrite> staged = StagedWrite::write(path, bytes);
        ASSERT_TRUE(staged);
        EXPECT_EQ(test::readTextFile(path), old);
        EXPECT_EQ(entries().size(), before.size() + 1); // the temporary beside the store
    }
    EXPECT_EQ(test::readTextFile(path), old);
    EXPECT_EQ(entries(), before);
    std::unique_ptr<StagedWrite> staged = StagedWrite::write(path, bytes);
    ASSERT_TRUE(staged);
    EXPECT_TRUE(staged->commit());
    EXPECT_FALSE(staged->commit());
    staged.reset();
    EXPECT_EQ(test::readTextFile(path), bytes);
    EXPECT_EQ(entries(), before);
}

// What is handed to freeElsewhere() is freed, and not on the thread that hands it over.
TEST(Interruption, FreedElsewhereIsFreedOnAnotherThread) {
    struct Marked {
        std::promise<std::thread::id>* freedOn;
        ~Marked() {
            if (freedOn) freedOn->set_value(std::this_thread::get_id());
        }
        explicit Marked(std::promise<std::thread::id>* p) : freedOn(p) {}
        Marked(Marked&& other) noexcept : freedOn(std::exchange(other.freedOn, nullptr)) {}
    };
    std::promise<std::thread::id> freedOn;
    std::future<std::thread::id> freed = freedOn.get_future();
    { FreedElsewhere<Marked> held{Marked(&freedOn)}; }
    ASSERT_EQ(freed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(freed.get(), std::this_thread::get_id());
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
