#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the thread tests built with ThreadSanitizer,
# then every fuzz harness for a minute (in parallel).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
"$root/scripts/build.sh" "$root/build-asan" -DGADRO_SANITIZE=ON -DGADRO_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$(nproc)"
# ThreadSanitizer: only the library, the host layer and the test programs with thread tests
# (several threads generating sample designs at once, threads with configurations of their own,
# compressed arrays parsed in parts and SVF array rows formatted in pieces on helper threads).
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGADRO_SANITIZE_THREAD=ON \
  -DGADRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)" --target test_frame test_host test_template test_output test_svf
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/build-tsan/tests/test_frame" --gtest_filter='Threads.*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/build-tsan/tests/test_host" \
  --gtest_filter='ThreadConfiguration.*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/build-tsan/tests/test_template" \
  --gtest_filter='BufferTextsOfTheStore*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/build-tsan/tests/test_output" \
  --gtest_filter='CompressedString.ParsingInParts*:BufferTexts*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$root/build-tsan/tests/test_svf" --gtest_filter='SvfArrayTest.*:SvfDriver*:SvfPieces.*'
"$root/scripts/fuzz.sh" 60
