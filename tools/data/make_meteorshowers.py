#!/usr/bin/env python3
"""Generates resources/meteorShowers.plist, the table of annual meteor showers.

Source: tools/data/sources/solar-system/meteor-showers.json (the IMO Working List of Visual Meteor
Showers joined to the IAU MDC established-shower data and the NASA MEO forecast; see its README).

One dictionary per shower of the IMO working list, in the list's order, except the antihelion source
(a sporadic source, not a shower) and the one-off returns of 2025. Keys:
  name            the shower's English name (a localisation key)
  startDate, peakDate, endDate
                  day numbers of the IMO dates: days from 1 January 0h UT (1 January = 0) of a common
                  year, plus 0.5 so that each date stands at noon UT and shows as the same calendar
                  day in every time zone from UT-12 to UT+11
  solarLongitude  degrees (J2000): the Sun's longitude at noon UT of the IMO peak date, i.e. the
                  source's peakSolarLongitudeFromImoDateDeg (0h UT) plus half a day of the Sun's mean
                  motion. The IMO date is used rather than the source's preferred (NASA MEO / GMN)
                  value so that the yearly peak found from the Sun's longitude falls on the date the
                  list shows; the README lists the showers where the two disagree by more than 2 deg.
  ra, dec         radiant at the peak, degrees, J2000
  speed           V-infinity, km/s
  zhr             IMO ZHR; where the IMO list leaves it open, the NASA MEO forecast ZHR; absent when
                  neither gives one (the program shows "?")
  wikilinks       empty
  iauCode         the IAU three-letter code (for reference; the program does not read it)
"""
import hashlib
import json
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "sources", "solar-system", "meteor-showers.json")
SOURCE_SHA256 = "6497398e84d95052781c5a72a057e49271733956d1a4ae50327633407c299459"
OUTPUT = os.path.join(HERE, "..", "..", "resources", "meteorShowers.plist")

SUN_MEAN_MOTION_DEG_PER_DAY = 360.0 / 365.2422
EXCLUDED = {
    "ANT": "antihelion source: sporadic meteors, not a shower",
    "EER": "one-off return of 2025",
    "AND": "one-off return of 2025",
    "LSC": "one-off return of 2025",
}


def main():
    with open(SOURCE, "rb") as f:
        data = f.read()
    digest = hashlib.sha256(data).hexdigest()
    if digest != SOURCE_SHA256:
        sys.exit(f"{SOURCE}: sha256 {digest} does not match the pinned source")
    showers = json.loads(data)["showers"]
    out = []
    for s in showers:
        if s["iauCode"] in EXCLUDED:
            continue
        days = s["dayNumbers"]
        d = {
            "name": s["name"],
            "startDate": days["start"] + 0.5,
            "peakDate": days["peak"] + 0.5,
            "endDate": days["end"] + 0.5,
            "solarLongitude": round((s["peakSolarLongitudeFromImoDateDeg"] + 0.5 * SUN_MEAN_MOTION_DEG_PER_DAY)
                                    % 360.0, 3),
            "ra": s["radiantAtPeak"]["raDeg"],
            "dec": s["radiantAtPeak"]["decDeg"],
            "speed": s["vInfKms"],
            "wikilinks": {},
            "iauCode": s["iauCode"],
        }
        zhr = s.get("zhr")
        if zhr is None and s.get("nasaMeo") and s["nasaMeo"].get("zhrPeak"):
            zhr = s["nasaMeo"]["zhrPeak"]
        if zhr:
            d["zhr"] = float(zhr)
        out.append(d)
    with open(OUTPUT, "wb") as f:
        plistlib.dump(out, f, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"{len(out)} showers written to {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
