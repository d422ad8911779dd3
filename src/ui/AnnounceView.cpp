#include "ui/AnnounceView.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

QPointer<AnnounceView>& bannerSlot() {
    static QPointer<AnnounceView> banner;
    return banner;
}

std::shared_ptr<Timer>& hideTimerSlot() {
    static std::shared_ptr<Timer> timer;
    return timer;
}

// Keeps the banner centred on its view, 20 points narrower.
class CentreOnParent : public QObject {
public:
    explicit CentreOnParent(QWidget* banner) : QObject(banner), banner_(banner) {}
    void attach(QWidget* host) {
        if (host_) host_->removeEventFilter(this);
        host_ = host;
        host->installEventFilter(this);
        place();
    }
    void place() {
        if (!host_) return;
        int w = std::max(0, host_->width() - 20);
        banner_->setGeometry(host_->width() / 2 - w / 2, host_->height() / 2 - AnnounceView::height / 2, w,
                             AnnounceView::height);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::Resize) place();
        return false;
    }

private:
    QWidget* banner_;
    QPointer<QWidget> host_;
};

void hideBanner() {
    AnnounceView* banner = bannerSlot();
    if (banner) {
        QPointer<AnnounceView> guard(banner);
        ui::Animation::start(
            banner, "alpha", 0.5, banner->alpha(), 0, [banner](double a) { banner->setAlpha(a); },
            [guard](bool finished) {
                // An interrupted fade-out (a new message) leaves the banner shown.
                if (finished && guard) guard->hide();
            });
    }
    if (hideTimerSlot()) hideTimerSlot()->invalidate();
    hideTimerSlot().reset();
}

} // namespace

AnnounceView::AnnounceView(QWidget* parent) : View(parent), messageLabel_(new ui::Label(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(messageLabel_);
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setWordWrap(true);
    QFont f = messageLabel_->font();
    f.setPointSizeF(15);
    messageLabel_->setFont(f);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AnnounceView::applyStyle() {
    AppStyle style = currentStyle();
    setBorderColor(this, style.brightest);
    setBorderWidth(this, 1);
    setCornerRadius(this, 16);
    setBackgroundColor(toQColor(style.primaryMedium));
    if (messageLabel_) messageLabel_->setTextColor(toQColor(style.brightest));
}

AnnounceView* announceView() {
    auto& slot = bannerSlot();
    if (!slot) {
        slot = new AnnounceView();
        new CentreOnParent(slot);
        slot->setAlpha(0);
        slot->hide();
    }
    return slot;
}

std::shared_ptr<Timer> announceHideTimer() {
    return hideTimerSlot();
}

double Announce::displayTime(const std::string& message) {
    double n = double(QString::fromStdString(message).toUcs4().size());
    return std::max(n / 10.0, 3.0);
}

void Announce::showMessage(const std::string& message, QWidget* view) {
    AnnounceView* banner = announceView();
    if (banner->parentWidget() != view) banner->setParent(view);
    for (QObject* child : banner->children())
        if (auto* centre = dynamic_cast<CentreOnParent*>(child)) centre->attach(view);
    banner->raise();
    banner->messageLabel()->setText(message);
    banner->show();
    ui::Animation::start(banner, "alpha", 0.25, banner->alpha(), 0.9,
                         [banner](double a) { banner->setAlpha(a); });
    if (hideTimerSlot()) hideTimerSlot()->invalidate();
    hideTimerSlot() = Timer::scheduled(displayTime(message), false, [](Timer&) { hideBanner(); });
}

} // namespace orvella
