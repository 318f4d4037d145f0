#pragma once
// What every tavik harness shares: an abort that libFuzzer reports as a crash, and a quiet log so
// that refused input does not flood the run.

#include <cstdlib>

namespace tavik_fuzz {

inline void check(bool ok) {
    if (!ok) {
        abort();
    }
}

} // namespace tavik_fuzz
