#pragma once
// The screen of one web page (an encyclopaedia article, the feedback pages). Its view is a web view,
// which hands the page to the desktop's browser.

#include <memory>
#include <optional>
#include <string>

#include <QUrl>

#include "ui/kit/ViewController.h"

namespace orvella {

class BrowserViewController : public ui::ViewController {
public:
    BrowserViewController() = default;
    // Parses the address (absent when it does not parse) and loads it.
    explicit BrowserViewController(const std::string& urlString);
    static std::shared_ptr<BrowserViewController> withURLString(const std::string& urlString);

    const std::optional<QUrl>& url() const { return url_; }
    // Stores the address and, when present, loads it.
    void setUrl(std::optional<QUrl> url);
    // Asks the web view to load the address (60 s time-out); nothing without an address.
    void load();

protected:
    void loadView() override;

private:
    std::optional<QUrl> url_;
};

} // namespace orvella
