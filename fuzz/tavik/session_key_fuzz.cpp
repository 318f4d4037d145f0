// libFuzzer harness for the role key file: the library reads the radar's public key from a PEM file
// in the credential folder and encrypts the session id with it for the role request. Any file, any
// session id and any destination size: on success the destination holds Base64 text that fits it.
//
// Input layout: the first byte picks the destination size (0 is the library's own key size, any
// other value that many bytes), then the session id up to the first line feed, then the key file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "helpers.h"
#include "tavik.h"

namespace {

using tavik_fuzz::check;

const std::string& keyPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/tavik-key-fuzz-XXXXXX";
        check(mkdtemp(pattern) != nullptr);
        return std::string(pattern) + "/role.pem";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t outSize = data[0] == 0 ? size_t(TAVIK_AUTH_KEY_SIZE) : data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    const char* newline = static_cast<const char*>(memchr(rest, '\n', restSize));
    if (newline == nullptr) {
        return 0;
    }
    const std::string sessionId(rest, size_t(newline - rest));
    if (sessionId.find('\0') != std::string::npos) {
        return 0;
    }
    FILE* file = fopen(keyPath().c_str(), "wb");
    check(file != nullptr);
    const size_t keySize = restSize - size_t(newline - rest) - 1;
    check(fwrite(newline + 1, 1, keySize, file) == keySize);
    check(fclose(file) == 0);

    std::vector<char> out(outSize, '\x5a');
    if (tavik_encrypt_session_id(out.data(), out.size(), keyPath().c_str(), sessionId.c_str()) == 0) {
        const char* end = static_cast<const char*>(memchr(out.data(), '\0', out.size()));
        check(end != nullptr && end != out.data());
        const size_t length = size_t(end - out.data());
        check(length % 4 == 0);
        for (size_t i = 0; i < length; ++i) {
            check(strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", out[i]) !=
                  nullptr);
        }
    } else {
        check(out[0] == '\0');
    }
    return 0;
}
