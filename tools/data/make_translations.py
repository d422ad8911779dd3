#!/usr/bin/env python3
"""Generates resources/translate-en.plist, the English translation table.

The table holds every translation key the program asks for with its English text: the symbolic keys
("$APP_NAME", "$COMPASS_NOTE", ...) with the texts written in KEY_TEXTS below, and the plain keys (an
English text such as "Catalog" is its own key) with themselves as their text.

Keys are collected from
  - the product's design notes (Markdown files in NOTES_DIR): every "$UPPER_CASE" key; the quoted texts
    on lines that speak of translating or localising; the quoted cells of the key columns of tables
    ("Title key", "Name key", ...);
  - the sources in src/: the literal arguments of localizedString(...) and Translate::localizedString(...),
    and every "$UPPER_CASE" literal;
then the quoted texts that review found not to be keys (identifiers, file names, SQL, formats, text
fragments) are dropped: the automatic rules in is_candidate() and the reviewed list NOT_KEYS. Texts that
review found shown to the user without the lookup being named next to them are in ALSO_KEYS.

Usage:
  tools/data/make_translations.py NOTES_DIR            # writes resources/translate-en.plist
  tools/data/make_translations.py NOTES_DIR --review   # lists each key with where it was found

Only the Python 3 standard library is needed. The notes are pinned by sha256 (NOTES); a changed note
stops the script until the new checksum has been reviewed and entered here.
"""

import argparse
import hashlib
import pathlib
import plistlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "resources" / "translate-en.plist"

NOTES = {
    "overview.md": "a37bd97969aba534fa58d224712e2027cb0a3814d9f4cc2044c50b6875bf2b3b",
    "piece-01.md": "1c8d1a6b2eef1628415dc78823398d32d5dcc2e2b2a38a96752b75ca2e7f042f",
    "piece-02.md": "27f0b761d0e25a109859d8b9791057ab4b763f6c0b5aa42e14ebb01e6ef9675d",
    "piece-03.md": "15d04f2b4d4124c50c698c848c16bc5ad9868cb946b34d3ae46748c59b2693f2",
}

# English texts of the symbolic keys. "$APP_NAME" inside a text is replaced by the application's name
# where the text is shown.
KEY_TEXTS = {
    "$APP_NAME": "Orvella",
    "$COMPASS_NOTE": (
        "$APP_NAME can follow the direction in which you hold your device, using its compass and motion "
        "sensors. Keep the device away from magnets, metal and electronics, and move it in a figure eight "
        "a few times if the view points the wrong way. Accuracy shows how far the compass heading may be "
        "off, in degrees."
    ),
    "$LOCATION_REQUEST_MESSAGE": (
        "$APP_NAME uses your location to show the sky as it looks from where you are, and to work out "
        "rising and setting times and when satellites pass overhead. Your location stays on this device."
    ),
    "$NOTIFICATION_REQUEST_MESSAGE": (
        "$APP_NAME can let you know about sky events: space station passes, moon phases, eclipses, meteor "
        "showers and more. You can choose which notifications you get in Settings."
    ),
    "$PLANETARIUM_MODE_NAME": "Planetarium",
    "$PLANETARIUM_MODE_DESCRIPTION": (
        "The sky as seen from where you stand, with the horizon and the ground below it. Point your device "
        "at the sky or drag to look around."
    ),
    "$WHOLE_MAP_MODE_NAME": "Whole Sky Map",
    "$WHOLE_MAP_MODE_DESCRIPTION": (
        "The whole sky at once on a flat map, with the horizon drawn across it. Drag to move the map and "
        "pinch to zoom."
    ),
    "$3D_MODE_NAME": "3D",
    "$3D_MODE_DESCRIPTION": (
        "Leave the Earth and fly through space among the planets and stars. Drag to turn and pinch to move "
        "closer or farther away."
    ),
}

# Texts the notes show to the user in running prose without naming the lookup on the same line (alert
# titles, row and section titles, button titles), found by review.
ALSO_KEYS = {
    "Create bookmark", "Name this bookmark", "Dimensions", "Mean radius", "Equatorial radius", "Polar radius",
    "Disappear behind Earth's shadow", "Large Fonts", "Metric System", "U.S. Customary System", "Name",
    "No details", "Properties", "Test Alert", "Tonight", "Visibility", "Deep SKy",
}

# Quoted texts found near the words "translate" or "localise" that are not translation keys: defaults
# keys, broadcast names, resource and file names, table and column names, interface file names, data
# values, language codes and text pieces that the program joins around translated words.
NOT_KEYS = {
    # defaults keys, broadcast names, identifiers
    "AppFullName", "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleVersion", "TranslateLanguage",
    "TranslateLanguageChanged", "MainScreenViewController.changedSizeOrOrientation", "SettingsViewController",
    "crashed", "brightness", "setup", "cell", "default", "name", "month", "interval", "startDate", "deltaT",
    "iso", "language", "languages", "objects", "seasons", "meteorShowers", "iridium.flares", "luna",
    "satellite", "k1", "n", "is", "like", "xx", "en", "pt", "zh-Hans", "init(coder:) has not been implemented",
    "PHASE_NAME", "DATE", "TIME", "Hipparcos", "H", "H0", "M1", "I", "SB", "S0", "Ga",
    # resources and files
    "COF", "WMM", "dso", "dso_sprites", "fullMoonNames", "plist", "planetaryEventCoefficients", "stars.db",
    "timeData", "translate-", "translate-en", "barred_spiral_galaxy_thumb", "spiral_galaxy_thumb",
    # date patterns and other formats
    "EEEE, MMM d yyyy", "MMM d", "MMMM d", "hh:mm",
    # shown as they are: unit symbols, SQL pieces, identifier prefixes, the info dictionary's fallback
    "km", "mi", "or name like ?", "or search_name like ?", "starLabel.", "Unknown",
}

TRIGGER = re.compile(r"locali[sz]|translat", re.I)
QUOTED = re.compile(r'"([^"\n]{1,400})"')
SYMBOLIC = re.compile(r"\$[A-Z0-9_]*[A-Z][A-Z0-9_]*")
# Table columns whose quoted cells are keys: "Title key", "Name key", "Title", "Title of the ... row",
# columns of words shown "through `localizedString`", "... key" columns of descriptions.
KEY_COLUMN = re.compile(
    r"\b(title|name|description|label|text)\s+key\b|^(row\s+)?title\b|^title of\b|localizedString|"
    r"classificationDescription` key", re.I)
# Two-column rows that give a widget or record field its shown text: | `crewTitle` | "Crew" |
FIELD_TEXT_ROW = re.compile(r'^\|\s*`\w*(title|Title|Label|Button)`[^|]*\|\s*((?:"[^"]*"[ ,]*)+)\|\s*$')
SOURCE_CALL = re.compile(r'localizedString\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
SOURCE_SYMBOLIC = re.compile(r'"(\$[A-Z0-9_]*[A-Z][A-Z0-9_]*)"')


def is_candidate(text):
    """The automatic part of the review: what cannot be a key."""
    if text in KEY_TEXTS:
        return True
    if text != text.strip() or not re.search(r"[A-Za-z]", text):
        return False  # fragments joined around translated words (" (", " km", ": ")
    if "%" in text or "\\" in text:
        return False  # formats
    if re.fullmatch(r"[a-z]+[A-Z][A-Za-z0-9]*(\.[A-Za-z]+)?", text):
        return False  # camelCase identifiers: defaults keys, broadcast names
    if re.fullmatch(r"[0-9a-f]{6,8}", text):
        return False  # colours
    if re.search(r"\b(select|where|from|join|collate|using)\b", text) and text == text.lower():
        return False  # SQL
    if re.fullmatch(r"[a-z0-9_./:-]+\.(db|plist|json|png|csv|gz)|https?://\S*|/.*|\.\w+", text):
        return False  # files, addresses, suffixes
    if text.startswith("{") or text.startswith("<") or text in ("$", "<nil>"):
        return False
    return True


def verify_notes(notes_dir):
    files = {}
    for name, digest in NOTES.items():
        path = notes_dir / name
        data = path.read_bytes()
        actual = hashlib.sha256(data).hexdigest()
        if actual != digest:
            sys.exit(f"{path}: sha256 {actual} differs from the reviewed {digest}")
        files[name] = data.decode("utf-8")
    return files


def collect(notes, sources):
    found = {}  # key -> set of places

    def add(key, place):
        found.setdefault(key, set()).add(place)

    for name, text in notes.items():
        key_columns = None
        for number, line in enumerate(text.splitlines(), 1):
            place = f"{name}:{number}"
            for m in SYMBOLIC.finditer(line):
                add(m.group(0), place)
            m = FIELD_TEXT_ROW.match(line.strip())
            if m:
                for q in QUOTED.finditer(m.group(2)):
                    add(q.group(1), place)
            if line.startswith("|"):
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                if all(re.fullmatch(r":?-+:?", c) for c in cells):
                    continue
                if key_columns is None or not any(cells[i].startswith('"') for i in key_columns if i < len(cells)):
                    header = [i for i, c in enumerate(cells) if KEY_COLUMN.search(c)]
                    if header:
                        key_columns = header
                        continue
                for i in key_columns or []:
                    if i < len(cells):
                        for m in QUOTED.finditer(cells[i]):
                            add(m.group(1), place)
            else:
                key_columns = None
            if TRIGGER.search(line):
                for m in QUOTED.finditer(line):
                    add(m.group(1), place)

    for path in sources:
        code = path.read_text(encoding="utf-8")
        rel = path.relative_to(ROOT)
        for m in SOURCE_CALL.finditer(code):
            add(bytes(m.group(1), "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8"), str(rel))
        for m in SOURCE_SYMBOLIC.finditer(code):
            add(m.group(1), str(rel))

    for key in ALSO_KEYS:
        add(key, "reviewed")
    return {k: v for k, v in found.items() if k not in NOT_KEYS and is_candidate(k)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("notes_dir", type=pathlib.Path)
    parser.add_argument("--review", action="store_true", help="list the keys and where they were found")
    args = parser.parse_args()

    notes = verify_notes(args.notes_dir)
    sources = sorted(p for p in (ROOT / "src").rglob("*") if p.suffix in (".cpp", ".h"))
    keys = collect(notes, sources)

    missing = [k for k in keys if k.startswith("$") and k not in KEY_TEXTS]
    if missing:
        sys.exit("symbolic keys without an English text: " + ", ".join(sorted(missing)))

    table = {k: KEY_TEXTS.get(k, k) for k in sorted(keys)}
    if args.review:
        for k in sorted(keys):
            print(f"{k!r}\t{', '.join(sorted(keys[k])[:3])}")
        print(f"{len(table)} keys", file=sys.stderr)
        return
    with open(OUTPUT, "wb") as f:
        plistlib.dump(table, f, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {OUTPUT.relative_to(ROOT)}: {len(table)} keys")


if __name__ == "__main__":
    main()
