#pragma once
// Property animations on the main queue's clock (so tests can step them by hand).

#include <functional>
#include <memory>
#include <string>

#include "platform/Timer.h"

class QObject;

namespace orvella::ui {

class Animation : public std::enable_shared_from_this<Animation> {
public:
    using Setter = std::function<void(double)>;
    using Completion = std::function<void(bool finished)>;

    // Animates a value from `from` to `to` over `duration` seconds with the ease-in-ease-out curve. A new
    // animation of the same key on the same object interrupts the running one, whose completion then gets
    // false. A non-positive duration sets the end value and completes at once.
    static std::shared_ptr<Animation> start(QObject* object, const std::string& key, double duration,
                                            double from, double to, Setter set, Completion completion = {});

    // Stops where it is; the completion gets false.
    void cancel();
    // Ends every running animation at its end value and runs its completion, also those that the
    // completions start. The application calls it when it quits, before its widgets go: a completion left
    // pending would otherwise run, or let go of what it holds, inside the application's destruction.
    static void finishAll();
    // Whether any animation is running now.
    static bool anyRunning();
    bool isRunning() const { return running_; }

    // Seconds between frames.
    static constexpr double frameInterval = 1.0 / 60.0;

    Animation(double duration, double from, double to, Setter set, Completion completion);
    ~Animation();

private:
    void begin();
    void step();
    void finish(bool finished);

    double duration_, from_, to_, start_ = 0;
    Setter set_;
    Completion completion_;
    std::weak_ptr<Timer> timer_;
    bool running_ = false;
    QObject* object_ = nullptr;
    std::string key_;
};

} // namespace orvella::ui
