#include "app/services/StoreRating.h"

#include <chrono>

#include <QUrl>

#include "foundation/Logger.h"
#include "platform/AppInfo.h"
#include "platform/UserDefaults.h"
#include "ui/kit/WebView.h"

namespace orvella {

namespace {
double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

std::string StoreRating::pageAddress() {
    const Value info = AppInfo::infoDictionary();
    if (const Value* value = info.find(kPageKey); value && value->isString()) return *value->asString();
    return {};
}

bool StoreRating::requestReview() {
    const std::string address = pageAddress();
    if (address.empty()) {
        ORV_LOG_WARNING(std::string("No product page address (") + kPageKey + ") in the bundle");
        return false;
    }
    return ui::WebView::openInBrowser(QUrl(QString::fromStdString(address)));
}

bool StoreRating::offerReview(const Ask& ask) {
    auto& defaults = UserDefaults::standard();
    const double now = secondsSince1970();
    if (auto last = defaults.doubleValue(kLastOfferKey);
        last && now - *last < kOfferIntervalSeconds && *last <= now)
        return false;
    // Nothing to rate on: no question either.
    if (!ask || pageAddress().empty()) return false;
    if (!ask([](bool rate) {
            if (rate) requestReview();
        }))
        return false;
    defaults.set(kLastOfferKey, Value(now));
    return true;
}

} // namespace orvella
