#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
# With --sanitize, also clang with its sanitizer and libFuzzer runtimes and the
# symbolizer that puts file and line into their reports.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config openssl curl
  libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev zlib1g-dev libssl-dev
  libicu-dev libplist-dev libplist++-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
)
if [ "${1:-}" = "--sanitize" ]; then
  PKGS+=(clang libclang-rt-dev llvm)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
