// libFuzzer harness for what the radar sends on the control port: the reply assembler fed with
// chunks of any sizes, and every complete reply handed to the reply parsers and the log-text helper.
//
// Input layout: the first byte picks the reply buffer size (small sizes reach the overflow path),
// then repeatedly one byte of chunk length followed by that many bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "helpers.h"
#include "tavik_user_cmds.h"

namespace {

using tavik_fuzz::check;

void parseReply(const char* text, size_t len) {
    // Handlers are also given the callbacks' absence; the context is never dereferenced by them.
    tavik_reply_status(nullptr, 0, text, nullptr);
    tavik_reply_get_idn(nullptr, 0, text, nullptr);
    tavik_reply_get_session_id(nullptr, 0, text, nullptr);
    tavik_reply_list_authorized_roles(nullptr, 0, text, nullptr);
    tavik_reply_get_gps_data(nullptr, 0, text, nullptr);
    tavik_reply_get_imu_data(nullptr, 0, text, nullptr);
    char* shown = tavik_log_text(text, len);
    check(shown != nullptr);
    free(shown);
    tavik_version version;
    tavik_parse_version(text, &version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const size_t capacities[] = {2, 3, 16, 64, 4096};
    const size_t capacity = capacities[data[0] % 5];
    std::vector<char> buffer(capacity);
    tavik_reply_assembler a;
    tavik_assembler_init(&a, buffer.data(), capacity);

    size_t pos = 1;
    while (pos < size) {
        size_t chunk = data[pos++];
        chunk = chunk < size - pos ? chunk : size - pos;
        const char* bytes = reinterpret_cast<const char*>(data + pos);
        pos += chunk;
        size_t used = 0;
        while (used < chunk) {
            tavik_reply_state state;
            size_t took = tavik_assembler_feed(&a, bytes + used, chunk - used, &state);
            check(took > 0 && took <= chunk - used);
            used += took;
            check(a.response_len < capacity && a.response[a.response_len] == '\0');
            if (state == TAVIK_REPLY_COMPLETE) {
                // A kept reply ends at its first CR LF.
                check(a.response_len >= 2 && a.response[a.response_len - 2] == '\r' &&
                      a.response[a.response_len - 1] == '\n');
                for (size_t i = 0; i + 2 < a.response_len; ++i) {
                    check(!(a.response[i] == '\r' && a.response[i + 1] == '\n'));
                }
                parseReply(a.response, a.response_len);
                tavik_assembler_reset(&a);
            } else if (state == TAVIK_REPLY_OVERFLOWED) {
                tavik_assembler_reset(&a);
            }
        }
    }
    return 0;
}
