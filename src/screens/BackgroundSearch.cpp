#include "screens/BackgroundSearch.h"

#include "platform/DispatchQueue.h"

namespace orvella {

BackgroundSearch::~BackgroundSearch() {
    *self_ = nullptr;
    if (current_) current_->cancelled = true;
    if (thread_.joinable()) thread_.join();
}

void BackgroundSearch::start(Work work) {
    if (running_) {
        current_->cancelled = true;
        queued_ = std::move(work);
        return;
    }
    launch(std::move(work));
}

void BackgroundSearch::launch(Work work) {
    if (thread_.joinable()) thread_.join();
    auto state = std::make_shared<State>();
    current_ = state;
    running_ = true;
    if (onActivityChanged) onActivityChanged(true);
    std::weak_ptr<BackgroundSearch*> owner = self_;
    thread_ = std::thread([state, owner, work = std::move(work)] {
        std::function<void()> deliver;
        if (!state->cancelled) deliver = work(state->cancelled);
        mainQueue().async([state, owner, deliver = std::move(deliver)]() mutable {
            auto self = owner.lock();
            if (!self || !*self) return;
            (*self)->finished(state, std::move(deliver));
        });
    });
}

void BackgroundSearch::finished(const std::shared_ptr<State>& state, std::function<void()> deliver) {
    if (state != current_) return; // a search that stop() already waited for
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (!state->cancelled && deliver) deliver();
    if (queued_) {
        Work next = std::move(*queued_);
        queued_.reset();
        launch(std::move(next));
        return;
    }
    if (onActivityChanged) onActivityChanged(false);
}

void BackgroundSearch::cancel() {
    queued_.reset();
    if (current_) current_->cancelled = true;
}

void BackgroundSearch::stop() {
    cancel();
    if (thread_.joinable()) thread_.join();
    const bool wasRunning = running_;
    running_ = false;
    current_.reset();
    if (wasRunning && onActivityChanged) onActivityChanged(false);
}

} // namespace orvella
