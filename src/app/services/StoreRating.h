#pragma once
// The store's rating prompt on the desktop: the product page that the bundle's information names
// ("ProductPageURL") opens in the desktop's browser. A prompt the user asked for ("Rate Our App") always
// opens it. One the application offers by itself is a question in the window that the user can decline,
// put at most once a year, as a store limits its own prompts; the browser opens only on "Rate".

#include <functional>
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
    // The question the application puts by itself, and its two answers.
    static constexpr const char* kOfferQuestion = "Enjoying Orvella? Rate it on its page";
    static constexpr const char* kRateAnswer = "Rate";
    static constexpr const char* kNotNowAnswer = "Not now";
    // Puts the question to the user; calls `answer` (true for "Rate") once the user chose. False when it
    // could not be put (no window to put it in).
    using Ask = std::function<bool(std::function<void(bool rate)> answer)>;
    // The application offers the prompt by itself: asks through `ask` unless a question was put less than
    // a year ago; the page opens only when the answer is "Rate". True when the question was put.
    static bool offerReview(const Ask& ask);
};

} // namespace orvella
