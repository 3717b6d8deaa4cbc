#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and libFuzzer in build-fuzz, then runs each for SECONDS
# (default 120), all at once, on a working copy of its seed corpus. Findings land in
# build-fuzz/findings/<format>/, with the run's log in build-fuzz/findings/<format>.log.
# Exits non-zero when any harness finds a fault, runs out of time or memory, or does not finish.
set -euo pipefail
seconds=${1:-120}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
formats=(core_data from_map template device_data geometry nvm settings job stapl svf)

# A one-line harness shows whether clang links libFuzzer, whatever the runtime's layout on disk.
probe=$(mktemp -d)
if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -fsanitize=fuzzer -x c++ - -o "$probe/probe" 2>/dev/null; then
  rm -rf "$probe"
  echo "fuzz.sh needs clang and libFuzzer: apt-get install clang libclang-rt-dev" >&2
  exit 2
fi
rm -rf "$probe"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DGADRO_BUILD_FUZZERS=ON -DGADRO_BUILD_TESTS=OFF -DGADRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${formats[@]/#/fuzz_}"

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
# The harnesses' scratch folders; a crashing run cannot remove its own.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"
# Bounds that keep a run from hanging CI: one input may take 20 s and 2 GB (all harnesses run at
# once), and a harness that has not stopped a few minutes after its time is killed.
per_input=20
rss_mb=2048
deadline=$((seconds + 180))
pids=()
for format in "${formats[@]}"; do
  work="$build/corpus/$format"
  findings="$build/findings/$format"
  rm -rf "$findings" && mkdir -p "$work" "$findings"
  timeout --kill-after=30 "$deadline" \
    "$build/fuzz/fuzz_$format" -max_total_time="$seconds" -timeout="$per_input" -rss_limit_mb="$rss_mb" \
    -malloc_limit_mb="$rss_mb" -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "$root/fuzz/corpus/$format" > "$build/findings/$format.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!formats[@]}"; do
  format=${formats[$i]}
  code=0
  wait "${pids[$i]}" || code=$?
  case $code in
    0) result=ok ;;
    124|137) result="DID NOT FINISH within ${deadline}s (see build-fuzz/findings/$format.log)"; status=1 ;;
    *) result="FAILED (see build-fuzz/findings/$format.log)"; status=1 ;;
  esac
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$format.log")
  echo "$format: $result, ${runs:-?} runs in ${seconds}s"
  if [ $code -ne 0 ]; then
    grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|gadro fuzz check failed)' "$build/findings/$format.log" | sed 's/^/  /' || true
    ls "$build/findings/$format" | sed 's/^/  finding: /' || true
  fi
done
rm -rf "$TMPDIR"
exit $status
