#include "sky/SearchText.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace orvella {

std::string foldForSearch(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfkd->normalize(input, status) : input;
    if (U_FAILURE(status)) decomposed = input;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    kept.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    kept.toUTF8String(out);
    return out;
}

namespace {

bool isBlankOrTab(UChar32 c) {
    return c != '\n' && c != '\r' && c != 0x0B && c != 0x0C && c != 0x85 && c != 0x2028 && c != 0x2029 &&
           u_isWhitespace(c);
}

template <typename Separator> std::vector<std::string> split(std::string_view text, Separator separator) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    std::vector<std::string> words;
    icu::UnicodeString word;
    auto flush = [&] {
        if (word.isEmpty()) return;
        std::string w;
        word.toUTF8String(w);
        words.push_back(std::move(w));
        word.remove();
    };
    for (int32_t i = 0; i < s.length();) {
        UChar32 c = s.char32At(i);
        if (separator(c))
            flush();
        else
            word.append(c);
        i += U16_LENGTH(c);
    }
    flush();
    return words;
}

bool isWhitespaceOrBreak(UChar32 c) {
    return u_isWhitespace(c) || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::vector<std::string> wordsAtBlanks(std::string_view text) {
    return split(text, isBlankOrTab);
}

std::vector<std::string> wordsAtWhitespace(std::string_view text) {
    return split(text, isWhitespaceOrBreak);
}

std::string trimmedWhitespace(std::string_view text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    int32_t start = 0, end = s.length();
    while (start < end && isWhitespaceOrBreak(s.char32At(start)))
        start += U16_LENGTH(s.char32At(start));
    while (end > start) {
        UChar32 c = s.char32At(end - 1);
        if (!isWhitespaceOrBreak(c)) break;
        end -= U16_LENGTH(c);
    }
    std::string out;
    s.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

} // namespace orvella
