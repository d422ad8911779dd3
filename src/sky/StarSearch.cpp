// The class-level searches of Star: by catalogue number, by words of the names, by screen point, and
// the sample of the first thousand numbers.

#include <limits>

#include "catalog/Cursor.h"
#include "catalog/StarDatabase.h"
#include "foundation/Logger.h"
#include "sky/SearchText.h"
#include "sky/Star.h"

namespace orvella {

namespace {

// A whole decimal number with an optional sign that fits 32 bits, or nothing.
std::optional<std::int64_t> parseInt32(const std::string& text) {
    auto n = CelestialObject::parseIdNumber(text);
    if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return n;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

StarSet Star::numberSearch(const std::string& sql, const SqlParams& params) {
    StarSet result;
    auto db = starDatabase();
    if (!db || !db->db()) return result;
    std::vector<std::int64_t> numbers;
    try {
        auto cursor = db->db()->cursor();
        cursor->execute(sql, params);
        while (auto row = cursor->next())
            if (auto n = row->int64AtColumn(0)) numbers.push_back(*n);
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("Star search failed: " + e.text);
        return {};
    }
    for (std::int64_t n : numbers)
        if (StarPtr star = getObject(n)) result.insert(star);
    return result;
}

StarSet Star::searchWithString(const std::string& text) {
    std::string folded = foldForSearch(text);
    if (startsWith(folded, "hip")) return searchWithHipparcos(folded.substr(3));
    if (startsWith(folded, "hd")) return searchWithHd(folded.substr(2));
    if (startsWith(folded, "gj")) return searchWithGliese(folded.substr(2));
    return searchWithTerms(wordsAtWhitespace(folded));
}

StarSet Star::searchWithHipparcos(const std::string& text) {
    auto n = parseInt32(trimmedWhitespace(text));
    if (!n) return {};
    return numberSearch("select object_id from hip_hd where hip is ?", {Value(*n)});
}

StarSet Star::searchWithHd(const std::string& text) {
    auto n = parseInt32(trimmedWhitespace(text));
    if (!n) return {};
    return numberSearch("select object_id from hip_hd where hd is ?", {Value(*n)});
}

StarSet Star::searchWithGliese(const std::string& text) {
    return numberSearch("select object_id from gliese where gliese like ?",
                        {Value(trimmedWhitespace(text) + "%")});
}

StarSet Star::searchWithTerms(const std::vector<std::string>& words) {
    if (words.empty()) return {};
    std::string sql;
    SqlParams params;
    for (std::size_t i = 0; i < words.size(); ++i) {
        bool last = i + 1 == words.size();
        if (i) sql += " intersect ";
        sql += last ? "select object_id from search_index where word like ?"
                    : "select object_id from search_index where word is ?";
        params.push_back(Value(last ? words[i] + "%" : words[i]));
    }
    return numberSearch(sql, params);
}

std::vector<StarPtr> Star::sample() {
    std::vector<StarPtr> stars;
    auto db = starDatabase();
    if (!db || !db->db()) return stars;
    std::vector<std::int64_t> numbers;
    try {
        auto cursor = db->db()->cursor();
        cursor->execute("select object_id from objects where object_id between 0 and 999 order by object_id");
        while (auto row = cursor->next())
            if (auto n = row->int64AtColumn(0)) numbers.push_back(*n);
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("Star sample failed: " + e.text);
        return stars;
    }
    for (std::int64_t n : numbers)
        if (StarPtr star = getObject(n)) stars.push_back(star);
    return stars;
}

StarPtr Star::starAtScreenPoint(const OctreeCamera& camera, double x, double y, double radius,
                                double limitingMagnitude) {
    auto db = starDatabase();
    if (!db) return nullptr;
    return std::dynamic_pointer_cast<Star>(db->starAtScreenPoint(camera, x, y, radius, limitingMagnitude));
}

} // namespace orvella
