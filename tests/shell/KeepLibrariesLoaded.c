// Preloaded into the program by the sanitizer build's end-to-end check: libraries stay loaded until the
// process ends, so LeakSanitizer still sees what the GL driver keeps in its own globals at exit.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
