// libFuzzer harness for the name:value parsers of the three parameter records, and the JSON writer
// that sends what they filled.
//
// Input layout: texts separated by line feeds.

#include <cJSON.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tavik_params.h"
#include "tavik_params_internal.h"

namespace {

using tavik_fuzz::check;

template <typename Record> bool allZero(const Record& r) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// A refused list leaves the record cleared; the writer must cope with whatever a fill left.
template <typename Record>
void fill(size_t (*parse)(Record*, const char* const*, size_t), bool (*write)(cJSON*, const Record*),
          const std::vector<const char*>& texts) {
    auto record = std::make_unique<Record>();
    size_t applied = parse(record.get(), texts.data(), texts.size());
    check(applied <= texts.size());
    if (applied < texts.size()) {
        check(allZero(*record));
    }
    cJSON* params = cJSON_CreateObject();
    check(write(params, record.get()));
    char* printed = cJSON_PrintUnformatted(params);
    check(printed != nullptr);
    // Nothing a caller types may put a line break into a request.
    check(strchr(printed, '\r') == nullptr && strchr(printed, '\n') == nullptr);
    cJSON_free(printed);
    cJSON_Delete(params);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<const char*> texts;
    for (const std::string& line : lines) {
        texts.push_back(line.c_str());
    }
    fill(tavik_parse_sys_params, tavik_write_sys_params, texts);
    fill(tavik_parse_net_params, tavik_write_net_params, texts);
    fill(tavik_parse_radar_app_params, tavik_write_radar_app_params, texts);
    return 0;
}
