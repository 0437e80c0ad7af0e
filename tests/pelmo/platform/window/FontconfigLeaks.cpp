// fontconfig keeps memory of its configuration for the whole process and
// never frees it; the leak checker would report that at every exit of a
// test that drew text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
