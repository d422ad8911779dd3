#include "ui/kit/MailLink.h"

#include <QDesktopServices>

#include "foundation/Logger.h"

namespace orvella::ui {

namespace {
std::function<bool(const QUrl&)>& openerSlot() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

QUrl mailLink(const std::string& address) {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(QString::fromStdString(address));
    return url;
}

bool openMailLink(const std::string& address) {
    if (address.empty()) {
        ORV_LOG_WARNING("No mail address to write to");
        return false;
    }
    const QUrl url = mailLink(address);
    const auto& opener = openerSlot();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened) ORV_LOG_WARNING("The desktop could not open " + url.toString().toStdString());
    return opened;
}

void setMailLinkOpener(std::function<bool(const QUrl&)> opener) {
    openerSlot() = std::move(opener);
}

} // namespace orvella::ui
