// Default options of the sanitizer runtime, built into every program of a sanitized build. The
// environment's ASAN_OPTIONS is read after them: it adds to them and overrides them.
//
// intercept_tls_get_addr=0: the runtime of GCC 12 (and clang 14's, for the fuzz targets) records,
// for each thread, the dynamic TLS blocks of the libraries loaded with dlopen (the Firebird client,
// which the database driver loads, and the client's own plugins), for LeakSanitizer to scan at
// exit. To find a block's extent it still guesses at a header that glibc stopped writing in 2.25: a
// block that starts 16 bytes past a page boundary is taken to have one, and the two words before it
// (the allocator's own header) are read as the block's start and size. Where the allocator happens
// to place a block there, the recorded range is garbage, and at exit LeakSanitizer's tracer dies
// scanning it ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error"), whatever
// leaks there are going unreported. Without the interception nothing is recorded and nothing is
// lost: glibc allocates these blocks with malloc from the dynamic loader, and LeakSanitizer scans
// whatever the loader allocated as live.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() {
    return "intercept_tls_get_addr=0";
}
