#!/usr/bin/env bash
# Installs the Debian packages gadro needs, when any is missing. Works as root; uses sudo otherwise.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libxerces-c-dev libgtest-dev libbenchmark-dev
          libcli11-dev libtomlplusplus-dev libssl-dev openocd python3
          # The install test: it renders the manual pages and loads the shell completions.
          groff-base man-db zsh
          # The fuzz harnesses: clang and its libFuzzer runtime; the two unversioned packages follow
          # the distribution's default LLVM, so they always come as a matching pair.
          clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
