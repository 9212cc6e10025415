#!/usr/bin/env bash
# Writes the wall seconds each CTest entry took in a run, from its log, as the
# cost table CTest orders a first run by (tests/test_costs.txt): run the whole
# suite the way CI does (`taskset -c 0,1 ./scripts/test`), then
#   tools/test_costs.sh [build-test/Testing/Temporary/LastTest.log] > tests/test_costs.txt
set -euo pipefail
log="${1:-build-test/Testing/Temporary/LastTest.log}"
[ -f "$log" ] || { echo "test_costs: no log at $log" >&2; exit 1; }
echo "# Wall seconds of each test in a two-core run of the whole suite (tools/test_costs.sh)."
echo "# CTest starts the costliest first; a test missing here counts as its timeout."
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^Test time = / && name != "" { printf "%s %.1f\n", name, $4; name = "" }' "$log" | sort
