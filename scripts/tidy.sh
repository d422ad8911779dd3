#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the core modules (foundation, platform, astro,
# catalog, sky, events) and fails on any finding. Uses build/compile_commands.json (configures the
# default preset when it is missing). Not part of CI: a full run takes several minutes.
#
#   scripts/tidy.sh                      every source of the core modules
#   scripts/tidy.sh src/sky/Star.cpp ... only these sources
#
# ORVELLA_TIDY_JOBS sets how many clang-tidy processes run at once (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-tidy >/dev/null; then
    echo "tidy.sh: clang-tidy is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
if [[ ! -f build/compile_commands.json ]]; then
    cmake --preset default >/dev/null
fi

if [[ $# -gt 0 ]]; then
    files=("$@")
else
    mapfile -t files < <(python3 - <<'PY'
import json, re
entries = json.load(open("build/compile_commands.json"))
core = re.compile(r"/src/(foundation|platform|astro|catalog|sky|events)/")
print("\n".join(sorted({e["file"] for e in entries if core.search(e["file"])})))
PY
    )
fi

# Every finding is an error; the compiler's "N warnings generated." counts (of suppressed system-header
# warnings) are dropped from the output.
status=0
printf '%s\n' "${files[@]}" |
    xargs -P "${ORVELLA_TIDY_JOBS:-3}" -n 4 clang-tidy -p build --quiet --warnings-as-errors='*' 2>&1 |
    { grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' || true; } || status=$?
if ((status != 0)); then
    echo "tidy.sh: clang-tidy found the faults above" >&2
    exit 1
fi
echo "tidy.sh: ${#files[@]} sources clean"
