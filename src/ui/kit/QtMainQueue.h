#pragma once
// The main queue on the Qt event loop: what the application installs with setMainQueue once its
// QApplication exists.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/DispatchQueue.h"

namespace orvella::ui {

class QtMainQueue : public DispatchQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;

    void async(Task task) override;
    void asyncAfter(double seconds, Task task) override;
    double now() const override;
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }
    std::size_t discardPending() override;

private:
    // The tasks waiting for their turn, kept here rather than in Qt's queued calls and timers (which
    // carry only a task's number), so that discardPending() can destroy them while the application
    // exists; Qt would otherwise destroy them only as the application goes.
    struct Pending {
        std::mutex lock;
        std::uint64_t next = 0;
        std::map<std::uint64_t, Task> tasks;
        // Takes the task out and runs it, unless it was discarded.
        static void run(const std::shared_ptr<Pending>& pending, std::uint64_t id);
    };
    std::string label_ = "main";
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    QElapsedTimer clock_;
    QPointer<QObject> context_;
};

} // namespace orvella::ui
