#pragma once
// The screen shown while start-up runs: the application's name, its version and the progress of the
// set-up steps. At full progress it logs how long loading took and asks for the main screen.

#include <functional>

#include "foundation/Value.h"
#include "shell/SetupWorker.h"
#include "ui/kit/ViewController.h"

class QProgressBar;

namespace orvella {

namespace ui {
class Label;
}

// When the loading screen came on screen (now on first use).
Date& loadingStartDate();

class LoadingViewController : public ui::ViewController, public SetupWorkerDelegate {
public:
    LoadingViewController();

    ui::Label* app_title_label = nullptr;
    ui::Label* version_label = nullptr;
    ui::Label* activity_indicator = nullptr;
    QProgressBar* progress_indicator = nullptr;

    // Asked once, at progress 1 (the application delegate's presentMainScreen).
    std::function<void()> presentMainScreen;
    // Starts set-up once the screen has appeared and been painted (the shared worker's setup unless
    // replaced).
    std::function<void()> startSetup;

    void updateTo(float progress) override;
    float progress() const { return progress_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // The graphics driver's warm-up and the set-up, once.
    void startHeavyWork();

    float progress_ = 0;
    bool appeared_ = false;
    bool started_ = false;
};

} // namespace orvella
