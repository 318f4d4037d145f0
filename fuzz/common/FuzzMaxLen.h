#pragma once
// For a harness whose inputs must be far longer than libFuzzer's default limit: called from
// LLVMFuzzerInitialize, which runs before libFuzzer reads its flags, it adds "-max_len=<n>" to them
// unless the run gives its own.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace kelda_fuzz {

inline void defaultMaxLen(int* argc, char*** argv, size_t maxLen) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) {
            return;
        }
    }
    static std::string flag;
    static std::vector<char*> args;
    flag = "-max_len=" + std::to_string(maxLen);
    args.assign(*argv, *argv + *argc);
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

} // namespace kelda_fuzz
