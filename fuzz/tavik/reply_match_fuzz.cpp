// libFuzzer harness for the matching of a control-port reply to the request in flight by its id: a
// reply is taken only when its "id" is a number equal to the request's, and a refused reply is named
// in a terminated text that fits its buffer.
//
// Input layout: four bytes of the expected id (little-endian), one byte of the name buffer's size,
// then the reply.

#include <cJSON.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "helpers.h"

namespace {

using tavik_fuzz::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<uint32_t>(data[i]) << (8 * i);
    }
    const auto expected = static_cast<int32_t>(bits);
    const size_t nameSize = 1 + data[4] % 40;
    const char* reply = reinterpret_cast<const char*>(data + 5);
    const size_t len = size - 5;

    std::vector<char> name(nameSize + 1, '#');
    name[0] = '\0';
    const tavik_reply_match match = tavik_match_reply(reply, len, expected, name.data(), nameSize);
    check(name[nameSize] == '#');
    check(memchr(name.data(), '\0', nameSize) != nullptr);

    cJSON* root = cJSON_ParseWithLength(reply, len);
    if (root == nullptr) {
        check(match == TAVIK_REPLY_NOT_JSON);
        return 0;
    }
    const cJSON* id = cJSON_IsObject(root) ? cJSON_GetObjectItem(root, "id") : nullptr;
    const bool same = cJSON_IsNumber(id) && id->valuedouble == static_cast<double>(expected);
    check((match == TAVIK_REPLY_MATCH) == same);
    check(match != TAVIK_REPLY_NOT_JSON);
    cJSON_Delete(root);
    return 0;
}
