#include "ui/kit/Animation.h"

#include <cmath>
#include <map>
#include <vector>

#include <QObject>
#include <QPointer>

namespace orvella::ui {

namespace {
std::map<std::pair<QObject*, std::string>, std::weak_ptr<Animation>>& running() {
    static std::map<std::pair<QObject*, std::string>, std::weak_ptr<Animation>> map;
    return map;
}

double easeInOut(double t) {
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}
} // namespace

Animation::Animation(double duration, double from, double to, Setter set, Completion completion)
    : duration_(duration), from_(from), to_(to), set_(std::move(set)), completion_(std::move(completion)) {}

Animation::~Animation() {
    if (auto timer = timer_.lock()) timer->invalidate();
}

std::shared_ptr<Animation> Animation::start(QObject* object, const std::string& key, double duration,
                                            double from, double to, Setter set, Completion completion) {
    auto key2 = std::make_pair(object, key);
    if (auto old = running()[key2].lock()) old->cancel();
    // Guard the setter against the object going away during the animation.
    QPointer<QObject> guard(object);
    Setter guarded = [guard, set = std::move(set)](double v) {
        if (guard) set(v);
    };
    auto a = std::make_shared<Animation>(duration, from, to, std::move(guarded), std::move(completion));
    a->object_ = object;
    a->key_ = key;
    running()[key2] = a;
    a->begin();
    return a;
}

bool Animation::anyRunning() {
    for (const auto& [key, weak] : running())
        if (auto a = weak.lock(); a && a->running_) return true;
    return false;
}

void Animation::begin() {
    running_ = true;
    if (duration_ <= 0) {
        finish(true);
        return;
    }
    start_ = mainQueue().now();
    set_(from_);
    auto self = shared_from_this();
    // The timer (kept by the queue while scheduled) holds the animation while it runs; the animation only
    // watches the timer, so a queue that drops its pending tasks frees both.
    timer_ = Timer::scheduled(frameInterval, true, [self](Timer&) { self->step(); });
}

void Animation::step() {
    if (!running_) return;
    double t = (mainQueue().now() - start_) / duration_;
    if (t >= 1 - 1e-9) {
        finish(true);
        return;
    }
    set_(from_ + (to_ - from_) * easeInOut(std::clamp(t, 0.0, 1.0)));
}

void Animation::cancel() {
    if (running_) finish(false);
}

void Animation::finishAll() {
    // Completions may start new animations (a fade-out's completion starts the fade-in): a few rounds
    // end those too, and a chain that keeps starting more is cut off.
    for (int round = 0; round < 8 && !running().empty(); ++round) {
        std::vector<std::shared_ptr<Animation>> pending;
        for (const auto& [key, weak] : running())
            if (auto a = weak.lock()) pending.push_back(std::move(a));
        running().clear();
        for (const auto& a : pending)
            if (a->running_) a->finish(true);
    }
}

void Animation::finish(bool finished) {
    running_ = false;
    if (auto timer = timer_.lock()) timer->invalidate();
    timer_.reset();
    if (finished) set_(to_);
    auto it = running().find({object_, key_});
    if (it != running().end() && it->second.lock().get() == this) running().erase(it);
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(finished);
}

} // namespace orvella::ui
