#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz harness for a minute (in parallel).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
"$root/scripts/build.sh" "$root/build-asan" -DGADRO_SANITIZE=ON -DGADRO_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$(nproc)"
"$root/scripts/fuzz.sh" 60
