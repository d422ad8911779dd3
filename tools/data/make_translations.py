#!/usr/bin/env python3
"""Generates resources/translate-en.plist, the English translation table.

The table holds every translation key the program asks for with its English text. Its source is the
reviewed key list tools/data/sources/translations/en.json (key -> English text): symbolic keys
("$APP_NAME", ...) carry their texts, plain keys (an English text such as "Catalog") are their own text.
Keys written literally in the sources under src/ (the arguments of localizedString(...) and every
"$UPPER_CASE" literal) are added as well; a symbolic key found in code without an English text in the
list stops the script.

Usage:
  tools/data/make_translations.py            # writes resources/translate-en.plist
  tools/data/make_translations.py --review   # lists the keys found in code that the list lacks

Only the Python 3 standard library is needed. When code adds a key, add it to en.json (or rely on the
code scan for plain keys) and re-run; the test TranslationTable.EveryKeyUsedInCodeIsInTheEnglishTable
fails until then.
"""

import argparse
import json
import pathlib
import plistlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = ROOT / "tools" / "data" / "sources" / "translations" / "en.json"
OUTPUT = ROOT / "resources" / "translate-en.plist"

SOURCE_CALL = re.compile(r'localizedString\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
SOURCE_SYMBOLIC = re.compile(r'"(\$[A-Z0-9_]*[A-Z][A-Z0-9_]*)"')


def keys_in_code():
    found = {}
    for path in sorted(p for p in (ROOT / "src").rglob("*") if p.suffix in (".cpp", ".h")):
        code = path.read_text(encoding="utf-8")
        rel = str(path.relative_to(ROOT))
        for m in SOURCE_CALL.finditer(code):
            key = bytes(m.group(1), "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
            found.setdefault(key, rel)
        for m in SOURCE_SYMBOLIC.finditer(code):
            found.setdefault(m.group(1), rel)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--review", action="store_true", help="list keys found in code that the list lacks")
    args = parser.parse_args()

    table = json.loads(SOURCE.read_text(encoding="utf-8"))
    code = keys_in_code()
    new = {k: place for k, place in code.items() if k not in table}
    if args.review:
        for k, place in sorted(new.items()):
            print(f"{k!r}\t{place}")
        return
    missing = sorted(k for k in new if k.startswith("$"))
    if missing:
        sys.exit("symbolic keys without an English text in en.json: " + ", ".join(missing))
    for k in new:
        table[k] = k
    with open(OUTPUT, "wb") as f:
        plistlib.dump(table, f, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {OUTPUT.relative_to(ROOT)}: {len(table)} keys")


if __name__ == "__main__":
    main()
