#include "catalog/City.h"

#include <sqlite3.h>

#include "catalog/Connection.h"
#include "catalog/Cursor.h"
#include "catalog/DatabaseError.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

void appendScalar(std::string& out, char32_t c) {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The statements of one search, run in order on the temporary tables results_1 to results_7.
constexpr const char* kDropResults =
    "DROP TABLE IF EXISTS temp.results_1; DROP TABLE IF EXISTS temp.results_2;"
    "DROP TABLE IF EXISTS temp.results_3; DROP TABLE IF EXISTS temp.results_4;"
    "DROP TABLE IF EXISTS temp.results_5; DROP TABLE IF EXISTS temp.results_6;"
    "DROP TABLE IF EXISTS temp.results_7;";

constexpr const char* kPlaces =
    "CREATE TEMP TABLE results_1 AS "
    "SELECT DISTINCT c.geonameid, c.admin_code, c.country_code, c.longitude, c.latitude, c.population "
    "FROM city_names n JOIN cities c ON c.geonameid = n.geonameid "
    "WHERE n.search_name LIKE ?1 ESCAPE '\\' "
    "ORDER BY c.population DESC, c.geonameid LIMIT ?2";

constexpr const char* kCityNamesInLanguage =
    "CREATE TEMP TABLE results_2 AS SELECT r.*, n.city_name FROM results_1 r "
    "JOIN city_names n ON n.geonameid = r.geonameid WHERE n.language_code = ?1";

constexpr const char* kCityNames =
    "CREATE TEMP TABLE results_3 AS SELECT * FROM results_2 UNION "
    "SELECT r.*, n.city_name FROM results_1 r JOIN city_names n ON n.geonameid = r.geonameid "
    "WHERE n.language_code = '' AND r.geonameid NOT IN (SELECT geonameid FROM results_2)";

constexpr const char* kRegionNamesInLanguage =
    "CREATE TEMP TABLE results_4 AS SELECT r.*, a.admin_name FROM results_3 r "
    "JOIN admin_names a ON a.admin_code = r.admin_code AND a.country_code = r.country_code "
    "WHERE a.language_code = ?1";

constexpr const char* kRegionNames =
    "CREATE TEMP TABLE results_5 AS SELECT * FROM results_4 UNION "
    "SELECT r.*, coalesce(a.admin_name, '') FROM results_3 r "
    "LEFT JOIN admin_names a ON a.admin_code = r.admin_code AND a.country_code = r.country_code "
    "AND a.language_code = '' "
    "WHERE r.geonameid NOT IN (SELECT geonameid FROM results_4)";

constexpr const char* kCountryNamesInLanguage =
    "CREATE TEMP TABLE results_6 AS SELECT r.*, k.country_name FROM results_5 r "
    "JOIN country_names k ON k.country_code = r.country_code WHERE k.language_code = ?1";

constexpr const char* kCountryNames =
    "CREATE TEMP TABLE results_7 AS SELECT * FROM results_6 UNION "
    "SELECT r.*, k.country_name FROM results_5 r JOIN country_names k ON k.country_code = r.country_code "
    "WHERE k.language_code = ?1 AND r.geonameid NOT IN (SELECT geonameid FROM results_6) UNION "
    "SELECT r.*, coalesce(k.country_name, '') FROM results_5 r "
    "LEFT JOIN country_names k ON k.country_code = r.country_code AND k.language_code = '' "
    "WHERE r.geonameid NOT IN (SELECT geonameid FROM results_6) AND NOT EXISTS "
    "(SELECT 1 FROM country_names l WHERE l.country_code = r.country_code AND l.language_code = ?1)";

constexpr const char* kResults =
    "SELECT city_name, admin_name, country_name, country_code, longitude, latitude, geonameid, admin_code, "
    "population FROM results_7 ORDER BY population DESC, city_name, geonameid";

} // namespace

std::string City::flagEmoji() const {
    if (country_code.size() < 2 || !isAsciiLetter(country_code[0]) || !isAsciiLetter(country_code[1]))
        return {};
    std::string flag;
    for (int i = 0; i < 2; ++i) {
        const char upper = char(country_code[i] & ~0x20);
        appendScalar(flag, char32_t(upper) + 127397);
    }
    return flag;
}

std::shared_ptr<Connection> City::openDatabase() {
    auto path = bundleResource("cities", "db");
    if (!path) {
        ORV_LOG_ERROR("The city database is missing from the resources");
        return nullptr;
    }
    return openDatabase(*path);
}

std::shared_ptr<Connection> City::openDatabase(const std::filesystem::path& path) {
    auto db = Connection::open(path.string(), kOpenReadOnlyFullMutex);
    // The search's temporary tables live in memory; the database file itself is never written.
    try {
        if (db) db->executescript("PRAGMA temp_store = MEMORY;");
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("The city database " + path.string() + " cannot be read: " + e.text);
        return nullptr;
    }
    return db;
}

std::vector<City> City::search(Connection& db, std::string_view foldedPrefix, std::string_view languageCode,
                               std::string* problem) {
    const std::string pattern = likePrefixPattern(foldedPrefix);
    const std::string whole(languageCode);
    const std::string primary = primaryLanguage(languageCode);
    bool failed = false;
    auto noteFailure = [&](const std::string& message) {
        if (!failed && problem) *problem = message;
        failed = true;
    };
    auto run = [&](const char* sql, const SqlParams& params = {}) {
        auto cursor = db.execute(sql, params);
        if (!cursor) noteFailure(sqlite3_errmsg(db.handle()));
        return cursor;
    };
    auto dropResults = [&] {
        try {
            db.executescript(kDropResults);
        } catch (const DatabaseError& e) {
            noteFailure(e.text);
        }
    };

    dropResults();
    run(kPlaces, {Value(pattern), Value(std::int64_t(maximumResults))});
    run(kCityNamesInLanguage, {Value(primary)});
    run(kCityNames);
    run(kRegionNamesInLanguage, {Value(primary)});
    run(kRegionNames);
    run(kCountryNamesInLanguage, {Value(whole)});
    run(kCountryNames, {Value(primary)});

    std::vector<City> cities;
    if (auto cursor = run(kResults)) {
        try {
            while (auto row = cursor->next()) {
                City city;
                city.name = row->stringAtColumn(0).value_or("");
                city.admin_name = row->stringAtColumn(1).value_or("");
                city.country_name = row->stringAtColumn(2).value_or("");
                city.country_code = row->stringAtColumn(3).value_or("");
                city.longitude = row->doubleAtColumn(4).value_or(0);
                city.latitude = row->doubleAtColumn(5).value_or(0);
                city.geonameid = std::int32_t(row->int64AtColumn(6).value_or(0));
                city.admin_code = row->stringAtColumn(7).value_or("");
                city.population = row->int64AtColumn(8).value_or(0);
                cities.push_back(std::move(city));
            }
        } catch (const DatabaseError& e) {
            noteFailure(e.text);
            cities.clear();
        }
    }
    dropResults();
    return cities;
}

std::string likePrefixPattern(std::string_view prefix) {
    std::string pattern;
    pattern.reserve(prefix.size() + 2);
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

std::string primaryLanguage(std::string_view languageCode) {
    return std::string(languageCode.substr(0, languageCode.find_first_of("-_")));
}

} // namespace orvella
