// Run-time options of the sanitizer build's test executables, read by LeakSanitizer at start-up;
// LSAN_OPTIONS in the environment still adds to them.

extern "C" const char* __lsan_default_options() {
    return "suppressions=" ORVELLA_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
