#!/bin/sh
# Builds ORVA twice and runs every test in both: the optimized build in build/
# (the program a diver runs, build/orva), made by GCC, and the test build in
# build-test/, made by clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each compiler thus builds the program and passes
# every test.
set -e
cd "$(dirname "$0")"
./tools/setup.sh
./tools/configure.sh build g++ >/dev/null
./tools/configure.sh build-test clang++ -DORVA_SANITIZE=ON >/dev/null
cmake --build build
cmake --build build-test
echo "== the optimized build (build/orva, GCC)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
echo "== the sanitized test build (build-test/, clang)"
ctest --test-dir build-test --output-on-failure -j "$(nproc)"
