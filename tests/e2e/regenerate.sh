#!/usr/bin/env bash
# Rebuilds the expected files of the end-to-end tests from the sample designs:
#   tests/e2e/regenerate.sh [BUILD_DIR]
# Review the changes (git diff tests/e2e/expected) before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target gadro_cli >/dev/null
export SOURCE_DATE_EPOCH=1700000000  # the programs' DATE note
# The designs the end-to-end test compares, one name a line (the test reads the same list).
mapfile -t designs <"$root/tests/e2e/sample-designs.txt"
for design in "${designs[@]}"; do
  out="$root/tests/e2e/expected/$design"
  rm -rf "$out"
  mkdir -p "$out"
  "$build/tools/gadro" generate "$root/examples/designs/$design/job.toml" -o "$out/$design.stp" >/dev/null
  echo "$design: $(ls "$out" | tr '\n' ' ')"
done
