// Linked under the sanitizer into the test programs that connect to
// speech-dispatcher without a daemon on purpose. libspeechd 0.11 loses, on
// each connect that fails without autospawn, its 19-byte copy of the text
// "Autospawn disabled" (spd_open2 -> g_strdup, never freed). Only libspeechd
// calls glib in these programs, so leaks through g_strdup are its own.
// Matching them needs the whole stack of each allocation, which the fast
// unwinder cannot follow through libspeechd.
extern "C" const char* __lsan_default_suppressions() { return "leak:g_strdup\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
