#pragma once
// A place of the built-in city database ("cities.db" in the bundle) and the search over it.
//
// The database has the places (cities), their names (city_names: the default name under the empty
// language code, names in a language under its code, and search-only names under "und"), and the names of
// regions (admin_names) and countries (country_names), each with a default under the empty code.
// search_name holds every name folded for searching (lower case, no accents).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

class Connection;

class City {
public:
    std::int32_t geonameid = 0;
    std::string name;
    std::string country_name;
    std::string country_code = "US";
    std::string admin_name;
    std::string admin_code;
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
    std::int64_t population = 0;

    // The country's flag: the two letters of the code (either case) as regional indicators; empty when the
    // code does not start with two ASCII letters.
    std::string flagEmoji() const;

    // The most places a search shows: the most populous of the matches.
    static constexpr int maximumResults = 100;

    // The built-in database, opened read-only; nothing when it is missing or cannot be opened.
    static std::shared_ptr<Connection> openDatabase();
    static std::shared_ptr<Connection> openDatabase(const std::filesystem::path& path);

    // The places with a name starting with the text (already folded for searching; "%", "_" and "\" match
    // themselves), the most populous first, at most maximumResults of them. Names are chosen in the
    // language of the code: city and region names under its primary language ("zh" of "zh-Hans"), country
    // names under the whole code, then the primary language; the default names for the rest. A place whose
    // region or country has no name is still found, with that name empty. Failed statements yield fewer or
    // no places; nothing is thrown. `problem`, when given, receives SQLite's message for the first failed
    // statement (a damaged file), and stays as it was when every statement ran.
    static std::vector<City> search(Connection& db, std::string_view foldedPrefix,
                                    std::string_view languageCode, std::string* problem = nullptr);
};

// The LIKE pattern of a prefix with the escape character "\": "%", "_" and "\" escaped, "%" appended.
std::string likePrefixPattern(std::string_view prefix);

// The primary language subtag of a language code: "zh" of "zh-Hans", "pt" of "pt_BR", "fil" of "fil".
std::string primaryLanguage(std::string_view languageCode);

} // namespace orvella
