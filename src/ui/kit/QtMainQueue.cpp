#include "ui/kit/QtMainQueue.h"

#include <cmath>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace orvella::ui {

QtMainQueue::QtMainQueue() : context_(new QObject()) {
    clock_.start();
    context_->moveToThread(QCoreApplication::instance()->thread());
}

QtMainQueue::~QtMainQueue() {
    if (context_) context_->deleteLater();
}

void QtMainQueue::async(Task task) {
    asyncAfter(0, std::move(task));
}

void QtMainQueue::asyncAfter(double seconds, Task task) {
    if (!context_) return;
    // Qt timers take an int of milliseconds (about 24 days): longer waits go in steps.
    constexpr double kLongestWait = 86400.0 * 20;
    if (seconds > kLongestWait) {
        asyncAfter(kLongestWait, [this, rest = seconds - kLongestWait, task = std::move(task)]() mutable {
            asyncAfter(rest, std::move(task));
        });
        return;
    }
    int ms = seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0));
    std::uint64_t id;
    {
        std::lock_guard guard(pending_->lock);
        id = pending_->next++;
        pending_->tasks.emplace(id, std::move(task));
    }
    // Safe from any thread: the call is queued to the context's (the main) thread.
    QMetaObject::invokeMethod(
        context_.data(),
        [ctx = context_, ms, pending = pending_, id] {
            if (!ctx) return;
            if (ms == 0)
                Pending::run(pending, id);
            else
                QTimer::singleShot(ms, Qt::PreciseTimer, ctx.data(), [pending, id] { Pending::run(pending, id); });
        },
        Qt::QueuedConnection);
}

void QtMainQueue::Pending::run(const std::shared_ptr<Pending>& pending, std::uint64_t id) {
    Task task;
    {
        std::lock_guard guard(pending->lock);
        auto it = pending->tasks.find(id);
        if (it == pending->tasks.end()) return; // discarded
        task = std::move(it->second);
        pending->tasks.erase(it);
    }
    task();
}

std::size_t QtMainQueue::discardPending() {
    std::map<std::uint64_t, Task> discarded;
    {
        std::lock_guard guard(pending_->lock);
        discarded.swap(pending_->tasks);
    }
    return discarded.size();
}

double QtMainQueue::now() const {
    return double(clock_.nsecsElapsed()) / 1e9;
}

bool QtMainQueue::isCurrent() const {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace orvella::ui
