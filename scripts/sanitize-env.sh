# Sourced by scripts/run-tests.sh and scripts/run-sanitizers.sh (with $root set): the CMake
# arguments of the sanitizer build (build/sanitize) and the options every test process runs with.
# -O1 keeps the build and the run affordable. Any report from our code fails the run;
# tests/sanitizers/*.supp hold the few suppressions for Qt and system libraries, each with its
# reason.
ROWCRATE_SANITIZE_DIR="$root/build/sanitize"
ROWCRATE_SANITIZE_ARGS=(-DROWCRATE_BUILD_TESTS=ON -DROWCRATE_SANITIZE=ON
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g")
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
