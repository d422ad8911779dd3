#include <gtest/gtest.h>

#include <memory>
#include <thread>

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
    listenForMemoryWarnings(std::make_unique<ToldSource>(&warn));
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
