#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the tests. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup develop
cmake --preset release -DVEXO_TESTS=ON
cmake --build --preset release
ctest --preset release --parallel "$(nproc)" "$@"
