// The font lookup that librsvg's text goes through (fontconfig) keeps its caches for the life of
// the process and never frees them; the leak checker of the sanitizer build is told so, and
// still reports anything else the content tests leave behind.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
