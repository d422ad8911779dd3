#pragma once
// The store's rating prompt on the desktop: the product page that the bundle's information names
// ("ProductPageURL") opens in the desktop's browser. A prompt the user asked for ("Rate Our App") always
// opens it; one the application offers by itself opens it at most once a year, as a store limits its
// own prompts, so the browser never pops up again and again.

#include <string>

namespace orvella {

class StoreRating {
public:
    static constexpr const char* kPageKey = "ProductPageURL";
    // The defaults entry with the time (seconds since 1970) of the last prompt offered unasked.
    static constexpr const char* kLastOfferKey = "lastRatingPromptOffered";
    static constexpr double kOfferIntervalSeconds = 365 * 86400.0;

    // The page's address from the bundle; empty when none is given.
    static std::string pageAddress();
    // The user asked: opens the page. False (logged) when there is none or the desktop could not open it.
    static bool requestReview();
    // The application offers the prompt by itself: opens the page unless that was done less than a
    // year ago. True when the page was opened.
    static bool offerReview();
};

} // namespace orvella
