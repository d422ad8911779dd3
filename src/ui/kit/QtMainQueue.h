#pragma once
// The main queue on the Qt event loop: what the application installs with setMainQueue once its
// QApplication exists.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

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

private:
    std::string label_ = "main";
    QElapsedTimer clock_;
    QPointer<QObject> context_;
};

} // namespace orvella::ui
