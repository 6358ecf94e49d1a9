# Runtime options of AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer for the
# programs of a KVL_SANITIZE build (tests, the program and the simulator they start).
# Source it from the top of the tree: . scripts/sanitizer_env.sh
# - the first error ends the program with a report; leaks are reported at exit,
# - leaks that system libraries keep for the life of the process: scripts/lsan.supp,
# - a test puts its own library in front of the C library (LD_PRELOAD), so the sanitizer runtime
#   need not come first (verify_asan_link_order=0),
# - no strict_string_checks: libxkbcommon-x11 hands strndup a name that is not NUL-terminated.
KVL_SAN_DIR="$(pwd)/scripts"
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0"
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
LSAN_OPTIONS="suppressions=$KVL_SAN_DIR/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
unset KVL_SAN_DIR
