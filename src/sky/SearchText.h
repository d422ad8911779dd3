#pragma once
// Text folding for searches: letter case and diacritics removed, so that "Étoile", "etoile" and
// "ÉTOILE" compare equal. The star catalogue's search index holds its words folded the same way
// (compatibility decomposition, combining marks dropped, full case folding).

#include <string>
#include <string_view>
#include <vector>

namespace orvella {

std::string foldForSearch(std::string_view text);

// The words of a text cut at blanks and tabs (not at line breaks); empty words are dropped.
std::vector<std::string> wordsAtBlanks(std::string_view text);
// The words of a text cut at any whitespace or line break; empty words are dropped.
std::vector<std::string> wordsAtWhitespace(std::string_view text);
// The text without whitespace and line breaks at either end.
std::string trimmedWhitespace(std::string_view text);

} // namespace orvella
