// Linked into every tavik harness: refused input is expected by the thousand, so the library stays quiet.

#include "tavik_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tavik_log_set_quiet(true);
    return 0;
}
