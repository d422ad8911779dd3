# Shell functions shared by the real-program checks of the documents folder (sourced, not run).

# A stored setting (the equatorial grid off; on by default) and the first-run answer.
good_store() {
    cat >"$1/defaults.json" <<'JSON'
{"equatorialGridFlag": {"t": "bool", "v": false}, "locationAuthorizationStatus": {"t": "int", "v": 4}}
JSON
}
# Whether a defaults file holds the stored setting.
holds_setting() {
    python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])).get("equatorialGridFlag") != {"t": "bool", "v": False})' "$1"
}
# Whether a defaults file has the crash flag set (a run is under way, or one crashed).
crash_flag_set() {
    python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])).get("crashed") != {"t": "bool", "v": True})' "$1" 2>/dev/null
}
