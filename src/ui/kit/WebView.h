#pragma once
// The web view of the desktop: pages are handed to the desktop's browser (http and https only); the
// view shows the address it last opened.

#include <functional>
#include <optional>

#include <QUrl>

#include "ui/kit/View.h"

namespace orvella::ui {

class Label;

struct URLRequest {
    QUrl url;
    double timeoutInterval = 60; // seconds
};

class WebView : public View {
public:
    // Opens an address outside the application; true when it was handed over.
    using Opener = std::function<bool(const QUrl&)>;

    explicit WebView(QWidget* parent = nullptr);

    // Hands an http or https address to the browser; any other scheme is refused (logged) and false.
    bool load(const URLRequest& request);
    // The last request that was handed over.
    const std::optional<URLRequest>& request() const { return request_; }

    // The opener of every web view (the desktop's URL handler unless a test replaces it); nothing
    // restores the default.
    static void setOpener(Opener opener);
    // Hands an http or https address to the browser through that opener, without a view; any other
    // scheme is refused (logged) and false.
    static bool openInBrowser(const QUrl& url);

private:
    std::optional<URLRequest> request_;
    Label* address_;
};

} // namespace orvella::ui
