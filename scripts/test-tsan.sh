#!/bin/sh
# Builds the test suite with ThreadSanitizer in build-tsan/ and runs it; any report fails the
# run. Arguments go to the test binary (e.g. --gtest_filter='SimulatedAds*').
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DPELLACOURT_WERROR=ON -DPELLACOURT_SANITIZE=thread -DPELLACOURT_BENCH=OFF
ninja -C build-tsan -j"${JOBS:-4}"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ./build-tsan/pellacourt_tests "$@"
