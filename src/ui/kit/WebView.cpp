/*
 * Hands web addresses to an outside opener. openInBrowser refuses any address that is invalid, not
 * http or https, or has no host; otherwise it calls the opener set through setOpener or, when that
 * is empty, the desktop's URL handler. load runs the same check and hand-over first.
 */
#include "ui/kit/WebView.h"

#include <QDesktopServices>
#include <QVBoxLayout>

#include "foundation/Logger.h"
#include "ui/kit/Label.h"

namespace orvella::ui {

namespace {
// A function-local static made on first use and shared by every web view; empty until setOpener
// fills it.
WebView::Opener& openerSlot() {
    static WebView::Opener opener;
    return opener;
}
} // namespace

WebView::WebView(QWidget* parent) : View(parent), address_(new Label(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(address_, 0, Qt::AlignCenter);
    address_->setTextColor(QColor(160, 160, 215));
    address_->setAlignment(Qt::AlignCenter);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

bool WebView::openInBrowser(const QUrl& url) {
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        ORV_LOG_WARNING("Not opening a page that is not http or https: " + url.toString().toStdString());
        return false;
    }
    const Opener& opener = openerSlot();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened) ORV_LOG_WARNING("The desktop could not open " + url.toString().toStdString());
    return opened;
}

bool WebView::load(const URLRequest& request) {
    if (!openInBrowser(request.url)) return false;
    // Kept only after a successful hand-over, so a refused address leaves the previous request and
    // the shown address unchanged.
    request_ = request;
    address_->setText(request.url.toString().toStdString());
    return true;
}

void WebView::setOpener(Opener opener) {
    openerSlot() = std::move(opener);
}

} // namespace orvella::ui
