#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/MemoryWarningSource.h"
#include "platform/NotificationCenter.h"

using namespace orvella;

namespace {

// A system that warns when told to, from whatever thread the test chooses.
class ToldSource : public MemoryWarningSource {
public:
    explicit ToldSource(Handler* slot) : slot_(slot) {}
    ~ToldSource() override { *slot_ = nullptr; }
    void start(Handler warned) override { *slot_ = std::move(warned); }

private:
    Handler* slot_;
};

std::vector<std::unique_ptr<MemoryWarningSource>>
toldSources(std::vector<MemoryWarningSource::Handler*> slots) {
    std::vector<std::unique_ptr<MemoryWarningSource>> sources;
    for (MemoryWarningSource::Handler* slot : slots)
        sources.push_back(std::make_unique<ToldSource>(slot));
    return sources;
}

// Counts the application's memory warnings while it lives.
class HeardWarnings {
public:
    HeardWarnings()
        : observer_(NotificationCenter::shared().addObserver(
              applicationDidReceiveMemoryWarning, [this](const std::string&, const Value&) { ++count; })) {}
    int count = 0;

private:
    ObserverToken observer_;
};

} // namespace

// The system may warn on any thread; the application's broadcast comes on the main queue, where the
// renderer's caches live, once per warning, and not at all once the application stops listening.
TEST(MemoryWarningSource, EachWarningIsBroadcastOnTheMainQueue) {
    ManualQueue* main = manualMainQueue();
    ASSERT_NE(main, nullptr);
    MemoryWarningSource::Handler warn;
    int heard = 0;
    bool onMain = true;
    ObserverToken observer(NotificationCenter::shared().addObserver(applicationDidReceiveMemoryWarning,
                                                                    [&](const std::string&, const Value&) {
                                                                        ++heard;
                                                                        onMain = onMain && main->isCurrent();
                                                                    }));
    listenForMemoryWarnings(toldSources({&warn}));
    ASSERT_TRUE(warn);

    std::thread([&] { warn(); }).join();
    EXPECT_EQ(heard, 0) << "not on the warning's own thread";
    main->runPending();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(onMain);

    stopListeningForMemoryWarnings();
    EXPECT_FALSE(warn) << "the source went";
    main->runPending();
    EXPECT_EQ(heard, 1);
}

// The desktop and the kernel may both tell of one shortage, and either may tell of it in a burst: what
// comes within the quiet interval of the last broadcast warning is that warning. After the interval the
// next warning is heard again.
TEST(MemoryWarningSource, WarningsWithinTheQuietIntervalAreOneBroadcast) {
    ManualQueue* main = manualMainQueue();
    ASSERT_NE(main, nullptr);
    HeardWarnings heard;
    MemoryWarningSource::Handler desktop, kernel;

    listenForMemoryWarnings(toldSources({&desktop, &kernel}), std::chrono::hours(1));
    ASSERT_TRUE(desktop && kernel);
    kernel();
    desktop();
    std::thread([&] { kernel(); }).join();
    main->runPending();
    EXPECT_EQ(heard.count, 1);

    const auto quiet = std::chrono::milliseconds(50);
    MemoryWarningSource::Handler desktopAgain, kernelAgain;
    listenForMemoryWarnings(toldSources({&desktopAgain, &kernelAgain}), quiet);
    kernelAgain();
    main->runPending();
    EXPECT_EQ(heard.count, 2) << "a new listening starts without a last warning";
    std::this_thread::sleep_for(2 * quiet);
    desktopAgain();
    main->runPending();
    EXPECT_EQ(heard.count, 3) << "the interval over, the next warning is heard";

    stopListeningForMemoryWarnings();
    main->runPending();
}
