#pragma once
// The places of the system's time zones: the principal location of each zone as the system's tzdata
// gives it (zone1970.tab, then zone.tab for the zones it leaves out: country codes, ISO 6709
// coordinates, the zone's name), with the old names that link to a zone (tzdata.zi "L" lines, "Link"
// lines of a "backward" file, or symbolic links in the zone folder: "Asia/Calcutta" is "Asia/Kolkata").

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvella {

struct ZonePlace {
    std::string zone;                   // "Europe/London"
    std::vector<std::string> countries; // "GB", "GG", "IM", "JE"
    double latitude = 0;                // degrees, north positive
    double longitude = 0;               // degrees, east positive

    // The zone's place as a name: its last part with blanks for underscores ("New York" of
    // "America/New_York").
    std::string cityName() const;
};

class ZoneTable {
public:
    // The system's zone folder: TZDIR when set, else /usr/share/zoneinfo.
    static std::filesystem::path systemFolder();

    // Reads zone1970.tab, zone.tab, tzdata.zi and backward of the folder; a folder without the tables
    // gives an empty table.
    explicit ZoneTable(const std::filesystem::path& folder = systemFolder());

    bool empty() const { return places_.empty(); }
    // The place of a zone or of an old name linked to it; nothing for a zone without a place ("UTC",
    // "Etc/GMT+5") or a name the table does not know.
    std::optional<ZonePlace> place(const std::string& zone) const;
    // The zone whose place is nearest to a point (degrees); nothing when the table is empty.
    std::optional<ZonePlace> nearest(double latitude, double longitude) const;

    // "+513030-0000731" (ISO 6709, degrees and minutes or degrees, minutes and seconds) as latitude and
    // longitude in degrees; nothing when it is not in that form.
    static std::optional<std::pair<double, double>> parseCoordinates(const std::string& text);

private:
    // Adds the rows of a zone table whose zones have no place yet.
    void readPlaces(const std::filesystem::path& file);
    const ZonePlace* findPlace(const std::string& zone) const;
    // The zone an old name links to, when it is one.
    std::optional<std::string> linkTarget(const std::string& name) const;

    std::filesystem::path folder_;
    std::vector<ZonePlace> places_;
    std::map<std::string, std::string> links_; // old name -> zone
};

} // namespace orvella
