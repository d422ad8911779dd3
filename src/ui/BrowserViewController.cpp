#include "ui/BrowserViewController.h"

#include "ui/ViewHelpers.h"
#include "ui/kit/WebView.h"

namespace orvella {

namespace {
std::optional<QUrl> parseURL(const std::string& text) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (text.empty() || !url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}
} // namespace

BrowserViewController::BrowserViewController(const std::string& urlString) {
    url_ = parseURL(urlString);
    load();
}

std::shared_ptr<BrowserViewController> BrowserViewController::withURLString(const std::string& urlString) {
    return std::make_shared<BrowserViewController>(urlString);
}

void BrowserViewController::setUrl(std::optional<QUrl> url) {
    url_ = std::move(url);
    if (url_) load();
}

void BrowserViewController::load() {
    auto* web = dynamic_cast<ui::WebView*>(view());
    if (!web || !url_) return;
    web->load(ui::URLRequest{*url_, 60});
}

void BrowserViewController::loadView() {
    auto* web = new ui::WebView();
    setBackgroundColor(web, Color::black());
    setView(web);
}

} // namespace orvella
