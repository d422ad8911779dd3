#include "shell/LoadingViewController.h"
#include "shell/GraphicsWarmUp.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

Date& loadingStartDate() {
    static Date start = now();
    return start;
}

LoadingViewController::LoadingViewController() {
    startSetup = [] { SetupWorker::shared().setup(); };
}

void LoadingViewController::loadView() {
    auto* view = new ui::View();
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    auto* stack = new QVBoxLayout(view);
    stack->addStretch(2);
    app_title_label = new ui::Label(view);
    version_label = new ui::Label(view);
    activity_indicator = new ui::Label(view);
    progress_indicator = new QProgressBar(view);
    progress_indicator->setRange(0, 1000);
    progress_indicator->setTextVisible(false);
    progress_indicator->setFixedWidth(280);
    progress_indicator->setFixedHeight(4);
    QFont title = app_title_label->font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    app_title_label->setFont(title);
    const QColor bright = toQColor(currentStyle().primaryBright);
    for (ui::Label* label : {app_title_label, version_label, activity_indicator}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextColor(bright);
        stack->addWidget(label, 0, Qt::AlignHCenter);
    }
    stack->addSpacing(16);
    stack->addWidget(progress_indicator, 0, Qt::AlignHCenter);
    stack->addStretch(3);
    setView(view);
}

void LoadingViewController::viewDidLoad() {
    activity_indicator->setText("…");
    app_title_label->setText(AppInfo::appFullName());
    version_label->setText(AppInfo::appVersion());
}

void LoadingViewController::viewDidAppear(bool) {
    if (started_) return;
    started_ = true;
    loadingStartDate() = now();
    // The graphics driver loads beside the set-up steps instead of after them.
    startGraphicsDriverWarmUp();
    if (startSetup) startSetup();
}

void LoadingViewController::updateTo(float progress) {
    progress_ = progress;
    if (progress_indicator) progress_indicator->setValue(int(progress * 1000.0f + 0.5f));
    if (progress != 1.0f) return;
    if (activity_indicator) activity_indicator->setText("");
    const double seconds = now().secondsSinceReferenceDate - loadingStartDate().secondsSinceReferenceDate;
    ORV_LOG_INFO("Loading time: " + std::to_string(seconds) + " seconds");
    if (presentMainScreen) presentMainScreen();
}

} // namespace orvella
