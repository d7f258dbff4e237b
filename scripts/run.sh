#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the device shell `krm`
# against the embedded stand-in service. Arguments go to krm (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target krm
exec ./build/krm "$@"
