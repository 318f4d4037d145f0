// Parameter records: one descriptor table per group, expanded from the parameter lists, drives the
// clear, the name:value fill, the JSON writer of the set commands and the role-dependent reader of
// the get commands.

#include "tavik_params.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "helpers.h"
#include "tavik.h"
#include "tavik_log.h"
#include "tavik_params_internal.h"

namespace {

// Selects how a parameter is parsed, written and read back. applyValue, writeValue and readValue
// each switch over it, so a new kind needs a case in all three.
enum class Kind : uint8_t { F32, U32, U16, U8, BOOL, TEXT, F32X4, ZONES, NOISE, RFFE };

// Marks a place that a parameter does not have. Zero cannot serve for this because it is the valid
// offset of a record's first member.
constexpr size_t kNone = SIZE_MAX;

// Where a parameter lives: its slot in the set record, and the places of the read-back record it is
// read into (for every session, for a super user, for CORVANE_ONLY).
struct Param {
    const char* key;
    Kind kind;
    // Size in bytes of the character field, terminator included; only the TEXT cases use it.
    size_t textSize;
    size_t value;
    // Offset of the one-byte flag that says the value was given. writeGroup sends only flagged
    // parameters, so a zero value can still be told from one that was never set.
    size_t present;
    size_t always;
    size_t superUser;
    size_t corvane;
    bool skipped; // never read back; the reader only notes it
};

// Ties a descriptor table to the record its set-side offsets belong to. Passing a record of
// another type with a group would make those offsets land on the wrong members.
struct Group {
    const Param* params;
    size_t count;
    size_t recordSize;
    const char* name; // as in "Unrecognized <name> parameter name: %s"
};

// Each PLACES macro yields the last four initialisers of a Param in field order: always,
// superUser, corvane, skipped. The suffix is the group letter from the parameter list, so a new
// letter there needs a macro here.
#define TAVIK_SYS_PLACES_P(key) offsetof(sys_params_info_t, public_params.key), kNone, kNone, false
#define TAVIK_SYS_PLACES_SI(key)                                                                             \
    kNone, offsetof(sys_params_info_t, super_user.key), offsetof(sys_params_info_t, internal.key), false
#define TAVIK_SYS_PLACES_I(key) kNone, kNone, offsetof(sys_params_info_t, internal.key), false
// Expands one list line into one Param. The key is used both as the text matched and sent in JSON
// and as the member name inside offsetof, so the two cannot drift apart. The trailing comma lets
// the list expand straight into an array initialiser.
#define TAVIK_SYS_ENTRY(kind, key, group, n)                                                                 \
    {#key,                                                                                                   \
     Kind::kind,                                                                                             \
     n,                                                                                                      \
     offsetof(sys_params_t, key.value),                                                                      \
     offsetof(sys_params_t, key.present),                                                                    \
     TAVIK_SYS_PLACES_##group(key)},

#define TAVIK_NET_PLACES_P(key) offsetof(net_params_info_t, public_params.key), kNone, kNone, false
#define TAVIK_NET_PLACES_SI(key)                                                                             \
    kNone, offsetof(net_params_info_t, super_user.key), offsetof(net_params_info_t, internal.key), false
#define TAVIK_NET_PLACES_I(key) kNone, kNone, offsetof(net_params_info_t, internal.key), false
#define TAVIK_NET_ENTRY(kind, key, group, n)                                                                 \
    {#key,                                                                                                   \
     Kind::kind,                                                                                             \
     n,                                                                                                      \
     offsetof(net_params_t, key.value),                                                                      \
     offsetof(net_params_t, key.present),                                                                    \
     TAVIK_NET_PLACES_##group(key)},

#define TAVIK_APP_PLACES_U(key) offsetof(tavik_radar_app_params_reply, user.key), kNone, kNone, false
// A super user's copy goes into the user part of the reply and the CORVANE_ONLY copy into the full
// part, whereas the system and network records use super_user and internal.
#define TAVIK_APP_PLACES_S(key)                                                                              \
    kNone, offsetof(tavik_radar_app_params_reply, user.key),                                                 \
        offsetof(tavik_radar_app_params_reply, full.key), false
#define TAVIK_APP_PLACES_F(key) kNone, kNone, offsetof(tavik_radar_app_params_reply, full.key), false
// With skipped set, readGroup passes over the parameter before looking at its places. It can still
// be parsed from text and written to JSON.
#define TAVIK_APP_PLACES_FX(key) kNone, kNone, kNone, true
#define TAVIK_APP_PLACES_N(key) kNone, kNone, kNone, true
#define TAVIK_APP_ENTRY(kind, key, rb, n)                                                                    \
    {#key,                                                                                                   \
     Kind::kind,                                                                                             \
     n,                                                                                                      \
     offsetof(radar_app_params_t, key.value),                                                                \
     offsetof(radar_app_params_t, key.present),                                                              \
     TAVIK_APP_PLACES_##rb(key)},

const Param kSysParams[] = {TAVIK_SYS_PARAMS(TAVIK_SYS_ENTRY)};
const Param kNetParams[] = {TAVIK_NET_PARAMS(TAVIK_NET_ENTRY)};
const Param kAppParams[] = {TAVIK_RADAR_APP_PARAMS(TAVIK_APP_ENTRY)};

const Group kSys = {kSysParams, sizeof kSysParams / sizeof kSysParams[0], sizeof(sys_params_t), "system"};
const Group kNet = {kNetParams, sizeof kNetParams / sizeof kNetParams[0], sizeof(net_params_t), "network"};
const Group kApp = {kAppParams, sizeof kAppParams / sizeof kAppParams[0], sizeof(radar_app_params_t),
                    "radar-app"};

// ---- Small readers of the caller's bytes -------------------------------------------------------

template <typename T> T load(const unsigned char* base, size_t offset) {
    // Copying the bytes avoids reading through a cast pointer, so neither alignment nor aliasing
    // rules matter for the offset.
    T value;
    memcpy(&value, base + offset, sizeof value);
    return value;
}

// A caller's bool may hold any byte; anything but 0 is true.
bool flag(const unsigned char* base, size_t offset) {
    return base[offset] != 0;
}

// At most size - 1 characters, even when a caller left no terminator.
std::string fieldText(const unsigned char* base, size_t offset, size_t size) {
    const char* text = reinterpret_cast<const char*>(base + offset);
    return size > 0 ? std::string(text, strnlen(text, size - 1)) : std::string();
}

// Outside text made fit for a log line.
std::string shown(const char* text) {
    // The escaped copy is heap memory owned here, so it is moved into a string and freed before
    // returning. A null result is shown as empty text.
    char* escaped = tavik_log_text(text, strlen(text));
    std::string out = escaped ? escaped : "";
    free(escaped);
    return out;
}

// ---- name:value --------------------------------------------------------------------------------

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Larger than any base used, so the digit loop in parseUnsigned32 stops on every other
    // character, the terminator included.
    return 99;
}

// strtoul with base 0 as on a platform whose unsigned long has 32 bits: blanks skipped, a sign,
// "0x" for hexadecimal, a leading 0 for octal; stops at the first character that does not fit; no
// digits give 0; a leading '-' negates modulo 2^32. `overflow` tells of digits beyond 32 bits.
uint32_t parseUnsigned32(const char* s, bool* overflow) {
    *overflow = false;
    while (isCSpace(*s)) {
        ++s;
    }
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    int base = 10;
    // The prefix counts only when a hexadecimal digit follows: "0x1F" gives 31, while "0xZ" falls
    // through to octal, reads the 0 and stops at the x. A plain leading zero makes "010" read as
    // 8.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && digitValue(s[2]) < 16) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    uint64_t value = 0;
    for (; digitValue(*s) < base; ++s) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digitValue(*s));
        // Clamping keeps the running value within 32 bits, so the next step, at most a
        // multiplication by 16 plus a digit, cannot wrap the 64-bit total however many digits
        // follow.
        if (value > UINT32_MAX) {
            *overflow = true;
            value = UINT32_MAX;
        }
    }
    uint32_t result = static_cast<uint32_t>(value);
    // "-1" becomes 4294967295. A U32 parameter accepts that, while U16 and U8 refuse it in
    // applyValue because it exceeds their maximum.
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

// Built once on first use and kept for the life of the process. Numbers are parsed with it so that
// a decimal comma in the program's own locale cannot make "2.5" stop at the point and read as 2.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Tells parseTexts how far a failure reaches: BadBool drops just that parameter, while Refused
// discards the whole record.
enum class Applied { Yes, BadBool, Refused };

Applied refuseOutOfRange(const char* name, const char* value) {
    TAVIK_ERROR("Value out of range for parameter: `%s` : `%s`", name, shown(value).c_str());
    return Applied::Refused;
}

// Converts the text and stores it at the parameter's offset in the set record. The caller handles
// the present flag according to the result. The value must be writable because the BOOL case
// changes it in place.
Applied applyValue(const Param& p, unsigned char* base, char* value, const char* name) {
    unsigned char* dst = base + p.value;
    switch (p.kind) {
    case Kind::U32:
    case Kind::U16:
    case Kind::U8: {
        bool overflow = false;
        uint32_t v = parseUnsigned32(value, &overflow);
        const uint32_t max = p.kind == Kind::U32 ? UINT32_MAX : p.kind == Kind::U16 ? UINT16_MAX : UINT8_MAX;
        // The limit depends on the width of the field: for a U8, "255" is stored and "256" is
        // refused instead of being cut to 0.
        if (overflow || v > max) {
            return refuseOutOfRange(name, value);
        }
        if (p.kind == Kind::U32) {
            memcpy(dst, &v, sizeof v);
        } else if (p.kind == Kind::U16) {
            uint16_t narrow = static_cast<uint16_t>(v);
            memcpy(dst, &narrow, sizeof narrow);
        } else {
            *dst = static_cast<uint8_t>(v);
        }
        return Applied::Yes;
    }
    case Kind::F32: {
        locale_t c = cLocale();
        float v = 0.0f;
        if (c != static_cast<locale_t>(nullptr)) {
            v = strtof_l(value, nullptr, c);
        } else {
            // Reached only when the C locale could not be created; the decimal point then follows
            // the process locale.
            v = strtof(value, nullptr);
        }
        // Catches numbers too large for a float, which strtof turns into infinity, as well as the
        // literal texts "inf" and "nan". Text without a number reads as 0 and is accepted.
        if (!std::isfinite(v)) {
            return refuseOutOfRange(name, value);
        }
        memcpy(dst, &v, sizeof v);
        return Applied::Yes;
    }
    case Kind::BOOL:
        tavik_to_lower(value);
        if (strcmp(value, "true") == 0 || strcmp(value, "false") == 0) {
            *dst = value[0] == 't' ? 1 : 0;
            return Applied::Yes;
        }
        TAVIK_ERROR("Invalid boolean value for parameter: `%s` : `%s`", name, shown(value).c_str());
        return Applied::BadBool;
    case Kind::TEXT:
        // Clears the whole field first, so a shorter text that replaces a longer one from an
        // earlier entry leaves no old characters behind the terminator.
        memset(dst, 0, p.textSize);
        tavik_copy_string(reinterpret_cast<char*>(dst), value, p.textSize);
        return Applied::Yes;
    case Kind::F32X4:
    case Kind::ZONES:
    case Kind::NOISE:
    case Kind::RFFE:
        // A whole calibration table or zone list has no one-line form; taking one would wipe it.
        TAVIK_ERROR("Parameter cannot be given as name:value: `%s`", name);
        return Applied::Refused;
    }
    return Applied::Refused;
}

// Linear search by exact, case-sensitive name. Gives null for an unknown name; the caller reports
// it.
const Param* findParam(const Group& g, const char* name) {
    for (size_t i = 0; i < g.count; ++i) {
        if (strcmp(g.params[i].key, name) == 0) {
            return &g.params[i];
        }
    }
    return nullptr;
}

// The next ':'-separated token of *rest, as strtok would give it (runs of ':' are one separator,
// leading ones are skipped), with no state outside the caller's work buffer. Empty when none is left.
char* nextToken(char** rest) {
    // For "a::b" the first call returns "a" and leaves the rest at ":b"; the second skips that
    // colon and returns "b". At the end of the text the rest stays on the terminator, so further
    // calls keep returning an empty token.
    char* start = *rest + strspn(*rest, ":");
    char* end = start + strcspn(start, ":");
    *rest = *end != '\0' ? end + 1 : end;
    *end = '\0';
    return start;
}

// Fills a set record from name:value texts and returns how many entries were processed. Anything
// below count means that the entry at that index failed and the record was zeroed again, so a
// caller never sees half of a list. When a name occurs twice, the later entry overwrites the
// earlier one.
size_t parseTexts(const Group& g, void* record, const char* const* texts, size_t count) {
    if (record == nullptr) {
        return 0;
    }
    unsigned char* base = static_cast<unsigned char*>(record);
    memset(base, 0, g.recordSize);
    if (texts == nullptr && count > 0) {
        TAVIK_ERROR("Unrecognized %s parameter name: %s", g.name, "");
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        // A work copy of at most 95 characters: the caller's text is never changed.
        char work[96] = {};
        // A null entry leaves the work copy empty, so its name is empty too and it fails below as
        // an unrecognised parameter.
        if (texts[i] != nullptr) {
            tavik_copy_string(work, texts[i], sizeof work);
        }
        char* rest = work;
        const char* name = nextToken(&rest);
        char* value = nextToken(&rest);
        const Param* p = findParam(g, name);
        if (p == nullptr) {
            TAVIK_ERROR("Unrecognized %s parameter name: %s", g.name, shown(name).c_str());
            memset(base, 0, g.recordSize);
            return i;
        }
        // Both "name" and "name:" end up here, so a text parameter cannot be set to an empty
        // string this way.
        if (*value == '\0') {
            TAVIK_ERROR("Missing value for parameter: `%s`", name);
            memset(base, 0, g.recordSize);
            return i;
        }
        // A value that goes on past a further ':' (a MAC address, a time) would reach the radar cut to
        // its first piece; it is refused whole, shown with the colon that ended the first piece.
        const bool goesOn = rest[strspn(rest, ":")] != '\0';
        // The tokeniser replaced the colon just before rest with a terminator. Putting it back
        // makes the value whole for the message: "mac:aa:bb" is reported with "aa:bb", not "aa". A
        // lone trailing colon, as in "level:5:", does not count as going on.
        if (goesOn) {
            rest[-1] = ':';
        }
        base[p->present] = 1;
        switch (goesOn ? refuseOutOfRange(name, value) : applyValue(*p, base, value, name)) {
        case Applied::Yes:
            break;
        // Only this parameter is dropped and the loop continues, so the entry still counts in the
        // result. The flag is cleared even if an earlier entry had set the same parameter.
        case Applied::BadBool:
            base[p->present] = 0;
            break;
        case Applied::Refused:
            memset(base, 0, g.recordSize);
            return i;
        }
    }
    return count;
}

// ---- JSON writer -------------------------------------------------------------------------------

bool addFloatArray(cJSON* parent, const char* key, const float* values, size_t n) {
    cJSON* array = cJSON_AddArrayToObject(parent, key);
    if (array == nullptr) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        cJSON* number = cJSON_CreateNumber(values[i]);
        // A number that was not attached has no owner yet and must be freed here. The array
        // already belongs to the parent and goes when the parent is deleted.
        if (number == nullptr || !cJSON_AddItemToArray(array, number)) {
            cJSON_Delete(number);
            return false;
        }
    }
    return true;
}

// Writes the four values as objects with "real" and "imag" members. On failure a partly filled
// array stays under the parent, whose owner has to delete it.
bool addComplexArray(cJSON* parent, const char* key, const tavik_complex_array4& values) {
    cJSON* array = cJSON_AddArrayToObject(parent, key);
    if (array == nullptr) {
        return false;
    }
    for (const tavik_complex& c : values.values) {
        cJSON* item = cJSON_CreateObject();
        // The object is attached before its members are added, so a later failure needs no
        // separate cleanup: deleting the parent frees it as well.
        if (item == nullptr || !cJSON_AddItemToArray(array, item)) {
            cJSON_Delete(item);
            return false;
        }
        if (cJSON_AddNumberToObject(item, "real", c.real) == nullptr ||
            cJSON_AddNumberToObject(item, "imag", c.imag) == nullptr) {
            return false;
        }
    }
    return true;
}

// Builds one calibration entry, which the caller then owns. The chained conditions stop at the
// first failed allocation, and the whole object is deleted, so the result is either complete or
// null.
cJSON* rffeEntryJson(const rffe_cal_coeff_t& e) {
    cJSON* item = cJSON_CreateObject();
    if (item == nullptr) {
        return nullptr;
    }
    bool ok = addComplexArray(item, "ch_a_stc_state_array", e.ch_a_stc_state_array) &&
              addComplexArray(item, "ch_b_stc_state_array", e.ch_b_stc_state_array) &&
              addComplexArray(item, "ch_g_stc_state_array", e.ch_g_stc_state_array) &&
              addComplexArray(item, "ch_a_sfb_state_array", e.ch_a_sfb_state_array) &&
              addComplexArray(item, "ch_b_sfb_state_array", e.ch_b_sfb_state_array) &&
              addComplexArray(item, "ch_g_sfb_state_array", e.ch_g_sfb_state_array) &&
              addFloatArray(item, "udcx_temp_sensor_array", e.udcx_temp_sensor_array.values, 5) &&
              cJSON_AddNumberToObject(item, "timestamp", static_cast<double>(e.timestamp)) != nullptr;
    if (!ok) {
        cJSON_Delete(item);
        return nullptr;
    }
    return item;
}

// Appends `item` to `array`, or frees it; false when either failed.
bool append(cJSON* array, cJSON* item) {
    if (item == nullptr || !cJSON_AddItemToArray(array, item)) {
        cJSON_Delete(item);
        return false;
    }
    return true;
}

// Adds one parameter under its key, reading from the same offset that applyValue writes to. It
// does not look at the present flag; writeGroup has done that. False means that cJSON could not
// add something.
bool writeValue(const Param& p, const unsigned char* base, cJSON* params) {
    const size_t at = p.value;
    switch (p.kind) {
    case Kind::F32:
        return cJSON_AddNumberToObject(params, p.key, load<float>(base, at)) != nullptr;
    case Kind::U32:
        return cJSON_AddNumberToObject(params, p.key, load<uint32_t>(base, at)) != nullptr;
    case Kind::U16:
        return cJSON_AddNumberToObject(params, p.key, load<uint16_t>(base, at)) != nullptr;
    case Kind::U8:
        return cJSON_AddNumberToObject(params, p.key, base[at]) != nullptr;
    case Kind::BOOL:
        return cJSON_AddBoolToObject(params, p.key, flag(base, at)) != nullptr;
    case Kind::TEXT:
        return cJSON_AddStringToObject(params, p.key, fieldText(base, at, p.textSize).c_str()) != nullptr;
    case Kind::F32X4: {
        // All four numbers go out whatever the count says.
        const auto values = load<tavik_float_array4>(base, at);
        return addFloatArray(params, p.key, values.values, 4);
    }
    // Sent as an object with one inner array of three numbers, not as a bare array.
    case Kind::NOISE: {
        const auto noise = load<tavik_process_noise_enu>(base, at);
        cJSON* object = cJSON_AddObjectToObject(params, p.key);
        return object != nullptr && addFloatArray(object, "ekf_model_0", noise.ekf_model_0.values, 3);
    }
    case Kind::ZONES: {
        // Every one of the 32 slots is sent, whatever the list's own count.
        const auto* zones = reinterpret_cast<const zone_mask_list_t*>(base + at);
        cJSON* array = cJSON_AddArrayToObject(params, p.key);
        if (array == nullptr) {
            return false;
        }
        for (const zone_mask_t& zone : zones->zones) {
            if (!append(array, tavik_zone_mask_json(&zone))) {
                return false;
            }
        }
        return true;
    }
    case Kind::RFFE: {
        const auto* list = reinterpret_cast<const rffe_cal_coeff_list_t*>(base + at);
        cJSON* array = cJSON_AddArrayToObject(params, p.key);
        if (array == nullptr) {
            return false;
        }
        for (const rffe_cal_coeff_t& entry : list->entries) {
            if (!append(array, rffeEntryJson(entry))) {
                return false;
            }
        }
        return true;
    }
    }
    return false;
}

// Adds the flagged parameters in table order and stops at the first failure. By then params may
// hold some of them, so on false the caller should throw the object away. A record with no flags
// set adds nothing and still succeeds.
bool writeGroup(const Group& g, cJSON* params, const void* record) {
    if (params == nullptr || record == nullptr) {
        return false;
    }
    const unsigned char* base = static_cast<const unsigned char*>(record);
    for (size_t i = 0; i < g.count; ++i) {
        const Param& p = g.params[i];
        if (flag(base, p.present) && !writeValue(p, base, params)) {
            return false;
        }
    }
    return true;
}

// ---- JSON reader -------------------------------------------------------------------------------

void readValue(const Param& p, const cJSON* result, unsigned char* dst) {
    // The lookup gives null for a missing key, and the conversions below accept that: whole
    // numbers become 0, booleans false and floats NaN, so an absent float can be told from a real
    // 0.
    const cJSON* item = cJSON_GetObjectItem(result, p.key);
    switch (p.kind) {
    case Kind::F32: {
        float v = tavik_json_item_float(item);
        memcpy(dst, &v, sizeof v);
        return;
    }
    case Kind::U32: {
        uint32_t v = tavik_json_number_bits(item, 32);
        memcpy(dst, &v, sizeof v);
        return;
    }
    case Kind::U16: {
        uint16_t v = static_cast<uint16_t>(tavik_json_number_bits(item, 16));
        memcpy(dst, &v, sizeof v);
        return;
    }
    case Kind::U8:
        *dst = static_cast<uint8_t>(tavik_json_number_bits(item, 8));
        return;
    case Kind::BOOL:
        *dst = cJSON_IsTrue(item) ? 1 : 0;
        return;
    case Kind::TEXT:
        tavik_json_text(reinterpret_cast<char*>(dst), p.textSize, result, p.key);
        return;
    case Kind::F32X4: {
        // Takes at most four elements and records how many were read: six in the reply give the
        // first four and a count of 4. Anything but an array leaves the count and the values at
        // zero. An element that is not a number becomes NaN but still counts.
        tavik_float_array4 v{};
        const cJSON* array = cJSON_IsArray(item) ? item : nullptr;
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, array) {
            if (v.count >= 4) {
                break;
            }
            v.values[v.count++] = tavik_json_item_float(element);
        }
        memcpy(dst, &v, sizeof v);
        return;
    }
    // These kinds are not read back; their places keep the zeros written by readGroup.
    case Kind::ZONES:
    case Kind::NOISE:
    case Kind::RFFE:
        return;
    }
}

// Clears the reply record and then fills the places that the session's roles open. The offsets in
// always, superUser and corvane refer to this record, not to the set record, so out must be the
// reply type that belongs to the group.
void readGroup(const Group& g, void* out, size_t outSize, const cJSON* result, uint8_t roles) {
    unsigned char* base = static_cast<unsigned char*>(out);
    // Must come first: members outside the session's roles are not touched again and would
    // otherwise hold whatever the caller's memory contained.
    memset(base, 0, outSize);
    const bool superUser = (roles & SUPER_USER) != 0;
    const bool corvane = (roles & CORVANE_ONLY) != 0;
    for (size_t i = 0; i < g.count; ++i) {
        const Param& p = g.params[i];
        if (p.skipped) {
            TAVIK_DEBUG("Skipping parameter: %s", p.key);
            continue;
        }
        if (p.always != kNone) {
            readValue(p, result, base + p.always);
        }
        // The two role tests are independent, so a session with both bits set gets both reads, and
        // one with neither gets only the places open to everyone.
        if (superUser && p.superUser != kNone) {
            readValue(p, result, base + p.superUser);
        }
        if (corvane && p.corvane != kNone) {
            readValue(p, result, base + p.corvane);
        }
    }
}

} // namespace

// ---- Internal interface ------------------------------------------------------------------------

uint32_t tavik_json_number_bits(const cJSON* item, unsigned bits) {
    // The width check keeps the modulus between 2 and 2^32, so the final cast to uint32_t stays in
    // range. A missing or non-numeric item gives 0.
    if (!cJSON_IsNumber(item) || bits == 0 || bits > 32) {
        return 0;
    }
    const double v = item->valuedouble;
    if (!std::isfinite(v)) {
        return 0;
    }
    // fmod is exact, so this is the low bits of the whole number however large it is.
    const double modulus = std::ldexp(1.0, static_cast<int>(bits));
    double low = std::fmod(std::trunc(v), modulus);
    // fmod keeps the sign of its first argument, so a negative number is moved up into range. With
    // 16 bits, -1 gives -1 and then 65535; with 8 bits, 300 needs no shift and gives 44.
    if (low < 0) {
        low += modulus;
    }
    return static_cast<uint32_t>(low);
}

float tavik_json_item_float(const cJSON* item) {
    if (!cJSON_IsNumber(item)) {
        return NAN;
    }
    const double v = item->valuedouble;
    // Converting a double beyond the range of float is undefined in C++, so such numbers are
    // mapped to infinity explicitly.
    if (v > FLT_MAX) {
        return INFINITY;
    }
    if (v < -FLT_MAX) {
        return -INFINITY;
    }
    return static_cast<float>(v);
}

// Returns a new object that the caller owns, or null after freeing whatever had been built. The
// zone pointer must not be null.
cJSON* tavik_zone_mask_json(const zone_mask_t* zone) {
    cJSON* item = cJSON_CreateObject();
    if (item == nullptr) {
        return nullptr;
    }
    cJSON* coordinates = nullptr;
    bool ok = cJSON_AddNumberToObject(item, "id", zone->id) != nullptr &&
              (coordinates = cJSON_AddArrayToObject(item, "coordinates")) != nullptr;
    // The count comes from the caller's record, so it is capped at the size of the coordinates
    // array before it is used as a loop bound.
    const uint64_t points =
        zone->coordinate_count < TAVIK_ZONE_POINTS ? zone->coordinate_count : TAVIK_ZONE_POINTS;
    for (uint64_t i = 0; ok && i < points; ++i) {
        cJSON* point = cJSON_CreateObject();
        // Once append has failed the point is already freed; the short-circuit keeps the following
        // calls from touching it, and ok ends the loop.
        ok = append(coordinates, point) &&
             cJSON_AddNumberToObject(point, "latitude_deg", zone->coordinates[i].latitude_deg) != nullptr &&
             cJSON_AddNumberToObject(point, "longitude_deg", zone->coordinates[i].longitude_deg) != nullptr;
    }
    ok = ok && cJSON_AddNumberToObject(item, "agl_max", zone->agl_max) != nullptr;
    if (!ok) {
        cJSON_Delete(item);
        return nullptr;
    }
    return item;
}

// The three writers differ only in the group they pass, and the typed parameter is what keeps the
// record matched to its table. A null record or params gives false.
bool tavik_write_sys_params(cJSON* params, const sys_params_t* record) {
    return writeGroup(kSys, params, record);
}

bool tavik_write_net_params(cJSON* params, const net_params_t* record) {
    return writeGroup(kNet, params, record);
}

bool tavik_write_radar_app_params(cJSON* params, const radar_app_params_t* record) {
    return writeGroup(kApp, params, record);
}

// The typed wrappers pair each reply record with its group and pass its true size for clearing.
// Unlike the writers they do not test for null, so out must be valid.
void tavik_read_sys_params_info(sys_params_info_t* out, const cJSON* result, uint8_t roles) {
    readGroup(kSys, out, sizeof *out, result, roles);
}

void tavik_read_net_params_info(net_params_info_t* out, const cJSON* result, uint8_t roles) {
    readGroup(kNet, out, sizeof *out, result, roles);
}

void tavik_read_radar_app_params_reply(tavik_radar_app_params_reply* out, const cJSON* result,
                                       uint8_t roles) {
    readGroup(kApp, out, sizeof *out, result, roles);
}

// ---- Public functions --------------------------------------------------------------------------

extern "C" {

// Zeroing clears every present flag, so a freshly initialised record sends no parameters until the
// caller sets both a value and its flag.
void tavik_init_sys_params(sys_params_t* params) {
    if (params != nullptr) {
        memset(params, 0, sizeof *params);
    }
}

void tavik_init_net_params(net_params_t* params) {
    if (params != nullptr) {
        memset(params, 0, sizeof *params);
    }
}

void tavik_init_radar_app_params(radar_app_params_t* params) {
    if (params != nullptr) {
        memset(params, 0, sizeof *params);
    }
}

// Success is a result equal to count; with a null record the result is 0. The record is cleared
// before parsing, so values set earlier by hand are lost and two calls do not add up.
size_t tavik_parse_sys_params(sys_params_t* params, const char* const* texts, size_t count) {
    return parseTexts(kSys, params, texts, count);
}

size_t tavik_parse_net_params(net_params_t* params, const char* const* texts, size_t count) {
    return parseTexts(kNet, params, texts, count);
}

size_t tavik_parse_radar_app_params(radar_app_params_t* params, const char* const* texts, size_t count) {
    return parseTexts(kApp, params, texts, count);
}

} // extern "C"
