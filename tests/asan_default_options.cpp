// Linked into the programs of the sanitized test build only, beside the leak
// checker's suppressions: AddressSanitizer also looks for stack frames read or
// written after their function has returned (a lambda holding a reference to
// a local it outlived), in the test programs and in every orva they start.
// Options the person running them sets in ASAN_OPTIONS still come after these.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
