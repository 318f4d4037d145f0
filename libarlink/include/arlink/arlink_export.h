#pragma once

// The library is compiled with hidden symbols; only what carries ARLINK_API is exported from the
// shared builds. Linked statically (as the console does) the mark changes nothing.
#if defined(__GNUC__) || defined(__clang__)
#define ARLINK_API __attribute__((visibility("default")))
#else
#define ARLINK_API
#endif
