/*
 * Builds and queues JSON commands, cuts the incoming byte stream into replies and reads values out
 * of them, next to smaller services for locks, texts, status numbers, versions and session id
 * encryption. A command goes from tavik_request_new to tavik_request_send, which prints it into
 * the context's shared buffer under command_lock. Returning bytes pass through
 * tavik_assembler_feed until a CR LF, then tavik_match_reply checks the id and tavik_reply_open
 * parses the text; the tree must stay open while the JSON readers use it and ends with
 * tavik_reply_close. The JSON number readers answer missing or unfit values with a fixed fallback
 * instead of an error.
 */
#include "helpers.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "tavik_internal.h"
#include "tavik_log.h"

// ---- Lock and sleep layer ----------------------------------------------------------------------

void tavik_rwlock_init(tavik_rwlock* lock) {
    uv_rwlock_init(&lock->lock);
}
void tavik_rwlock_destroy(tavik_rwlock* lock) {
    uv_rwlock_destroy(&lock->lock);
}
// Readers may hold the lock together. A thread must not ask for the exclusive side while it holds
// the shared one, as it would wait for itself.
void tavik_rwlock_lock_shared(tavik_rwlock* lock) {
    uv_rwlock_rdlock(&lock->lock);
}
void tavik_rwlock_unlock_shared(tavik_rwlock* lock) {
    uv_rwlock_rdunlock(&lock->lock);
}
void tavik_rwlock_lock_exclusive(tavik_rwlock* lock) {
    uv_rwlock_wrlock(&lock->lock);
}
void tavik_rwlock_unlock_exclusive(tavik_rwlock* lock) {
    uv_rwlock_wrunlock(&lock->lock);
}
// Blocks the whole calling thread, so a call on the loop thread would hold up the callbacks of its
// ports.
void tavik_sleep_ms(unsigned int ms) {
    uv_sleep(ms);
}

// ---- Texts and status maps ---------------------------------------------------------------------

void tavik_copy_string(char* dst, const char* src, size_t size) {
    // A null source leaves dst as it was, so a caller that wants an empty text must clear it
    // first, as tavik_json_text does.
    if (dst == nullptr || src == nullptr || size == 0) {
        return;
    }
    // Cuts to what fits beside the terminator: size 4 and "abcdef" give n = 3 and "abc". strnlen
    // also keeps the read within size - 1 bytes when src has no terminator.
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    dst[size - 1] = '\0';
}

void tavik_to_lower(char* text) {
    if (text == nullptr) {
        return;
    }
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (; *text; ++text) {
        *text = static_cast<char>(tolower(static_cast<unsigned char>(*text)));
    }
}

// Returns static text for unknown kinds too, so the result can go straight to a %s and must not be
// freed.
const char* tavik_data_kind_name(int kind) {
    switch (kind) {
    case TAVIK_BEAMS:
        return "beams";
    case TAVIK_DETECTIONS:
        return "detections";
    case TAVIK_MEASUREMENTS:
        return "measurements";
    case TAVIK_COOKIES:
        return "cookies";
    case TAVIK_TRACKS:
        return "tracks";
    case TAVIK_STATUS:
        return "status";
    case TAVIK_KINEMATICS:
        return "kinematics";
    case TAVIK_CONTROL:
        return "control";
    default:
        return "invalid type!";
    }
}

static void logUnknownError(int code) {
    // uv_err_name() allocates for codes it does not know; the _r form does not.
    char name[64];
    uv_err_name_r(code, name, sizeof name);
    TAVIK_DEBUG("Unknown error code, should it be known? Code: %d, msg: %s", code, name);
}

// Folds related libuv codes into one status, for example the three address family errors into
// TAVIK_STATUS_EAFNOSUPPORT. libuv errors are negative, so zero and above count as success.
int tavik_status_from_uv_error(int code) {
    if (code >= 0) {
        return TAVIK_STATUS_OK;
    }
    switch (code) {
    case UV_EACCES:
        return TAVIK_STATUS_EACCES;
    case UV_EADDRINUSE:
        return TAVIK_STATUS_EADDRINUSE;
    case UV_EADDRNOTAVAIL:
        return TAVIK_STATUS_EADDRNOTAVAIL;
    case UV_EAFNOSUPPORT:
    case UV_EAI_ADDRFAMILY:
    case UV_EAI_FAMILY:
        return TAVIK_STATUS_EAFNOSUPPORT;
    case UV_ECANCELED:
    case UV_EAI_CANCELED:
        return TAVIK_STATUS_ECANCELED;
    case UV_EAI_PROTOCOL:
        return TAVIK_STATUS_EAI_PROTOCOL;
    case UV_EAI_SERVICE:
        return TAVIK_STATUS_EAI_SERVICE;
    case UV_EAI_SOCKTYPE:
        return TAVIK_STATUS_EAI_SOCKTYPE;
    case UV_EALREADY:
        return TAVIK_STATUS_EALREADY;
    case UV_ECONNABORTED:
        return TAVIK_STATUS_ECONNABORTED;
    case UV_ECONNREFUSED:
        return TAVIK_STATUS_ECONNREFUSED;
    case UV_ECONNRESET:
        return TAVIK_STATUS_ECONNRESET;
    case UV_EHOSTUNREACH:
        return TAVIK_STATUS_EHOSTUNREACH;
    case UV_ENETDOWN:
        return TAVIK_STATUS_ENETDOWN;
    case UV_ENETUNREACH:
        return TAVIK_STATUS_ENETUNREACH;
    case UV_ENOTSOCK:
        return TAVIK_STATUS_ENOTSOCK;
    case UV_EPERM:
        return TAVIK_STATUS_EPERM;
    case UV_EPROTO:
        return TAVIK_STATUS_EPROTO;
    case UV_EPROTONOSUPPORT:
    case UV_EPROTOTYPE:
        return TAVIK_STATUS_EPROTONOSUPPORT;
    case UV_ETIMEDOUT:
        return TAVIK_STATUS_ETIMEDOUT;
    case UV_EOF:
        return TAVIK_STATUS_EOF;
    default:
        logUnknownError(code);
        return TAVIK_STATUS_UNKNOWN;
    }
}

// File errors have a numbering of their own, separate from the connection statuses: UV_ENOSPC
// gives 11, and a negative code not listed gives 17. The values 1 to 3 are not produced here.
int tavik_file_status_from_uv_error(int code) {
    if (code >= 0) {
        return 0;
    }
    switch (code) {
    case UV_EAGAIN:
        return 4;
    case UV_ECHARSET:
        return 5;
    case UV_ECANCELED:
        return 6;
    case UV_EIO:
        return 7;
    case UV_EMSGSIZE:
        return 8;
    case UV_ENFILE:
        return 9;
    case UV_EBADF:
        return 10;
    case UV_ENOSPC:
        return 11;
    case UV_ENOTDIR:
        return 12;
    case UV_EPIPE:
        return 13;
    case UV_EROFS:
        return 14;
    case UV_ESPIPE:
        return 15;
    case UV_ETXTBSY:
        return 16;
    default:
        logUnknownError(code);
        return 17;
    }
}

const char* tavik_status_name(int status) {
    // Indexed by status value, so the order is fixed and a name put in the middle would shift
    // those after it. The 27 entries cover 0 to 26.
    static const char* const names[] = {
        "OK",
        "INCOMPATIBLE_API",
        "ERROR_REPLY",
        "TIMEOUT_OR_NOT_JSON",
        "EACCES",
        "EADDRINUSE",
        "EADDRNOTAVAIL",
        "UNUSED",
        "EAFNOSUPPORT",
        "ECANCELED",
        "EAI_PROTOCOL",
        "EAI_SERVICE",
        "EAI_SOCKTYPE",
        "EALREADY",
        "ECONNABORTED",
        "ECONNREFUSED",
        "ECONNRESET",
        "EHOSTUNREACH",
        "ENETDOWN",
        "ENETUNREACH",
        "ENOTSOCK",
        "EPERM",
        "EPROTO",
        "EPROTONOSUPPORT",
        "ETIMEDOUT",
        "EOF",
        "UNKNOWN",
    };
    if (status < 0 || status >= static_cast<int>(sizeof names / sizeof names[0])) {
        return "UNKNOWN";
    }
    return names[status];
}

static bool isSecretMember(const char* text, size_t len, size_t at, size_t* nameEnd) {
    static const char* const secrets[] = {"session_id", "uuid", "key"};
    for (const char* name : secrets) {
        size_t n = strlen(name);
        // The length test comes first so that neither quote is looked for beyond len. With "key"
        // at 0, n is 3, the quotes are at 0 and 4, and nameEnd becomes 5.
        if (at + n + 2 > len || text[at] != '"' || text[at + n + 1] != '"') {
            continue;
        }
        if (strncasecmp(text + at + 1, name, n) == 0) {
            *nameEnd = at + n + 2;
            return true;
        }
    }
    return false;
}

// Writes control bytes as visible escapes so that a message cannot break up the log: byte 0x1b
// becomes \x1b. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
static void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\r':
        out += "\\r";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7f) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    } else {
        out += static_cast<char>(c);
    }
}

// Makes a printable copy with the string values of secret members masked: {"key":"abc"} becomes
// {"key":"****"}. It scans instead of parsing, so malformed or cut-off text works too. The caller
// owns the result and releases it with free; it is null when memory runs out, and a null text
// gives an empty string.
char* tavik_log_text(const char* text, size_t len) {
    std::string out;
    out.reserve(len + 16);
    size_t i = 0;
    while (text != nullptr && i < len) {
        size_t nameEnd = 0;
        if (isSecretMember(text, len, i, &nameEnd)) {
            // Find the value: blanks, a colon, blanks, then a string.
            size_t j = nameEnd;
            while (j < len && isspace(static_cast<unsigned char>(text[j]))) {
                ++j;
            }
            if (j < len && text[j] == ':') {
                ++j;
                while (j < len && isspace(static_cast<unsigned char>(text[j]))) {
                    ++j;
                }
                if (j < len && text[j] == '"') {
                    // Copies the name, the colon and the opening quote. The closing quote is left
                    // for the ordinary path, where the scan resumes.
                    for (size_t k = i; k <= j; ++k) {
                        appendEscaped(out, static_cast<unsigned char>(text[k]));
                    }
                    out += "****";
                    ++j;
                    while (j < len && text[j] != '"') {
                        // A backslash takes the next character with it, so an escaped quote does
                        // not end the masking early. This can step beyond len, which is why i is
                        // clamped below; a value without a closing quote is masked to the end of
                        // the text.
                        j += (text[j] == '\\') ? 2 : 1;
                    }
                    i = j < len ? j : len;
                    continue;
                }
            }
        }
        appendEscaped(out, static_cast<unsigned char>(text[i]));
        ++i;
    }
    char* result = static_cast<char*>(malloc(out.size() + 1));
    if (result != nullptr) {
        memcpy(result, out.c_str(), out.size() + 1);
    }
    return result;
}

// ---- Versions ----------------------------------------------------------------------------------

namespace {

// One "%d" conversion: blanks skipped, an optional sign, at least one digit. A number beyond the
// int range saturates, as strtol does, rather than being undefined.
bool scanInt(const char** p, int32_t* out) {
    const char* s = *p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) {
        ++s;
    }
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    // Returns before the cursor or the output is written, so a failed scan leaves both as the
    // caller had them.
    if (!isdigit(static_cast<unsigned char>(*s))) {
        return false;
    }
    int64_t value = 0;
    // The limit is a magnitude, one larger on the negative side: 2147483648 against 2147483647.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; isdigit(static_cast<unsigned char>(*s)); ++s) {
        value = value * 10 + (*s - '0');
        // Clamping at each digit keeps the next multiplication by ten far inside int64_t, however
        // long the number is.
        if (value > limit) {
            value = limit;
        }
    }
    *out = static_cast<int32_t>(negative ? -value : value);
    *p = s;
    return true;
}

} // namespace

// Returns how many parts were read, 0 to 3, and leaves the others at 0. "2.5-rc1" gives 2, 5 and 0
// with a return of 2, because the scan stops at the character that is not a dot.
int tavik_parse_version(const char* text, tavik_version* out) {
    if (out == nullptr) {
        return 0;
    }
    *out = tavik_version{};
    if (text == nullptr) {
        return 0;
    }
    uint32_t* parts[3] = {&out->major, &out->minor, &out->patch};
    const char* p = text;
    int read = 0;
    for (; read < 3; ++read) {
        if (read > 0) {
            if (*p != '.') {
                break;
            }
            ++p;
        }
        int32_t value = 0;
        if (!scanInt(&p, &value)) {
            break;
        }
        // Compared as unsigned numbers, like the radars' own tools do.
        *parts[read] = static_cast<uint32_t>(value);
    }
    return read;
}

// ---- JSON values -------------------------------------------------------------------------------

static const cJSON* number(const cJSON* object, const char* key) {
    // cJSON looks the key up without regard to case and accepts a null object, so a missing parent
    // and a missing or non-numeric member both end as null.
    const cJSON* item = cJSON_GetObjectItem(object, key);
    return cJSON_IsNumber(item) ? item : nullptr;
}

// NAN keeps a missing number apart from a real 0, which the integer readers cannot do.
double tavik_json_double(const cJSON* object, const char* key) {
    const cJSON* item = number(object, key);
    return item ? item->valuedouble : NAN;
}

float tavik_json_float(const cJSON* object, const char* key) {
    double v = tavik_json_double(object, key);
    // Converting a double beyond the float range is undefined, so such values become infinities
    // first. NAN fails both comparisons and passes through the cast.
    if (v > FLT_MAX) {
        return INFINITY;
    }
    if (v < -FLT_MAX) {
        return -INFINITY;
    }
    return static_cast<float>(v);
}

// Turns a double into an integer type without the undefined behaviour of a cast out of range. NAN
// gives 0, fractions are cut towards zero and the rest is clamped: for int16_t, -2.7 gives -2 and
// 40000 gives 32767.
template <typename T> static T saturate(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    v = std::trunc(v);
    // The limits as doubles: max() + 1 is a power of two and therefore exact.
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    // For 64-bit types the conversion already rounds max() up to 2^63 or 2^64, and adding 1.0
    // changes nothing. The bound itself therefore does not fit in T, hence the >= below.
    const double hiExclusive = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (v < lo) {
        return std::numeric_limits<T>::min();
    }
    if (v >= hiExclusive) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
}

// A number the reply holds under key, saturated to T; 0 when there is none.
template <typename T> static T jsonInteger(const cJSON* object, const char* key) {
    const cJSON* item = number(object, key);
    return item ? saturate<T>(item->valuedouble) : 0;
}

int32_t tavik_double_to_i32(double value) {
    return saturate<int32_t>(value);
}

int16_t tavik_json_i16(const cJSON* object, const char* key) {
    return jsonInteger<int16_t>(object, key);
}

int32_t tavik_json_i32(const cJSON* object, const char* key) {
    return jsonInteger<int32_t>(object, key);
}

// The number has been held as a double, so integers above 2^53 may be rounded: 9007199254740993 is
// read as 9007199254740992. Negative numbers give 0.
uint64_t tavik_json_u64(const cJSON* object, const char* key) {
    return jsonInteger<uint64_t>(object, key);
}

int64_t tavik_json_i64(const cJSON* object, const char* key) {
    return jsonInteger<int64_t>(object, key);
}

// Only the JSON literal true counts; a missing member, the number 1 or the string "true" gives
// false.
bool tavik_json_true(const cJSON* object, const char* key) {
    return cJSON_IsTrue(cJSON_GetObjectItem(object, key));
}

void tavik_json_text(char* dst, size_t size, const cJSON* object, const char* key) {
    if (dst == nullptr || size == 0) {
        return;
    }
    const char* text = cJSON_GetStringValue(cJSON_GetObjectItem(object, key));
    // Cleared first because tavik_copy_string does nothing when the member is missing or not a
    // string.
    dst[0] = '\0';
    tavik_copy_string(dst, text, size);
}

// ---- Requests and replies ----------------------------------------------------------------------

cJSON* tavik_request_new(int32_t id, const char* method) {
    cJSON* request = cJSON_CreateObject();
    if (request == nullptr) {
        return nullptr;
    }
    // A half-built request is deleted, so the caller gets either both members or null. A non-null
    // result belongs to the caller until it is given to tavik_request_send.
    if (cJSON_AddNumberToObject(request, "id", id) == nullptr ||
        cJSON_AddStringToObject(request, "method", method) == nullptr) {
        cJSON_Delete(request);
        return nullptr;
    }
    return request;
}

// Takes over the request and deletes it on success and failure alike, so the caller must not touch
// it afterwards. Returns -1 for a null argument or a text that does not fit, otherwise the result
// of tavik_queue_command.
int tavik_request_send(tavik_context* ctx, cJSON* request, tavik_response_callback handler, void* user_data) {
    if (ctx == nullptr || request == nullptr) {
        cJSON_Delete(request);
        return -1;
    }
    int result = -1;
    // The print buffer is shared by the threads that send on this context. The lock spans printing
    // and queueing, so that no other command overwrites the text in between.
    uv_mutex_lock(&ctx->command_lock);
    char* text = ctx->command_buffer;
    // Printed unformatted, and cJSON escapes line breaks inside strings, so the only CR LF in the
    // command is the terminator added below.
    if (cJSON_PrintPreallocated(request, text, TAVIK_MESSAGE_SIZE, false)) {
        // The buffer has two bytes beyond TAVIK_MESSAGE_SIZE for the CR LF.
        size_t len = strlen(text);
        text[len] = '\r';
        text[len + 1] = '\n';
        text[len + 2] = '\0';
        result = tavik_queue_command(ctx, text, handler, user_data);
    }
    uv_mutex_unlock(&ctx->command_lock);
    cJSON_Delete(request);
    return result;
}

// Sets each field before the first return, so tavik_reply_close may be called whatever the
// outcome. result points into the tree held by root and dies with it.
void tavik_reply_open(tavik_reply* reply, int status, const char* text, const char* method) {
    reply->root = nullptr;
    reply->result = nullptr;
    reply->status = status;
    reply->id = 0;
    if (status != TAVIK_STATUS_OK) {
        return;
    }
    reply->root = cJSON_Parse(text != nullptr ? text : "");
    if (reply->root == nullptr) {
        reply->status = TAVIK_STATUS_NOT_JSON;
        return;
    }
    // Read before the result is examined, so an error reply carries its id too.
    const cJSON* id = number(reply->root, "id");
    reply->id = id ? tavik_double_to_i32(id->valuedouble) : 0;
    const cJSON* result = cJSON_GetObjectItem(reply->root, "result");
    // Only an object counts as a result. A reply whose result is missing or of another type is
    // treated as an error, with 0 as the code if it brings none.
    if (cJSON_IsObject(result)) {
        reply->result = result;
        return;
    }
    const cJSON* error = cJSON_GetObjectItem(reply->root, "error");
    const char* message = cJSON_GetStringValue(cJSON_GetObjectItem(error, "message"));
    const cJSON* code = number(error, "code");
    char* shown = tavik_log_text(message ? message : "", message ? strlen(message) : 0);
    int codeValue = code ? tavik_double_to_i32(code->valuedouble) : 0;
    if (method != nullptr) {
        TAVIK_ERROR("'%s' caused '%s' (%d)", method, shown ? shown : "", codeValue);
    } else {
        TAVIK_ERROR("command caused '%s' (%d)", shown ? shown : "", codeValue);
    }
    free(shown);
    reply->status = TAVIK_STATUS_ERROR_REPLY;
}

void tavik_reply_close(tavik_reply* reply) {
    cJSON_Delete(reply->root);
    // Nulling root makes a second close harmless, since cJSON_Delete ignores null.
    reply->root = nullptr;
    reply->result = nullptr;
}

// ---- Reply framing -----------------------------------------------------------------------------

void tavik_assembler_init(tavik_reply_assembler* a, char* buffer, size_t capacity) {
    // The buffer stays the caller's and must outlive the assembler's use of it. capacity includes
    // the byte for the terminator.
    a->response = buffer;
    a->capacity = capacity;
    tavik_assembler_reset(a);
}

void tavik_assembler_reset(tavik_reply_assembler* a) {
    a->response_len = 0;
    a->overflowed = false;
    // Forgotten along with the text, so that a CR ending a dropped reply cannot pair with an LF
    // that starts the next one.
    a->last_byte = 0;
    if (a->response != nullptr && a->capacity > 0) {
        a->response[0] = '\0';
    }
}

// Returns how many bytes it took, which may be fewer than n: the caller advances by that count and
// feeds the rest again, as tavik_on_control_read does. For "ab", CR, LF, "cd" it takes 4 of the 6
// bytes and reports a finished reply. The assembler must be reset before the next reply is fed.
size_t tavik_assembler_feed(tavik_reply_assembler* a, const char* data, size_t n, tavik_reply_state* state) {
    *state = TAVIK_REPLY_PARTIAL;
    if (n == 0) {
        return 0;
    }
    size_t take = n;
    bool complete = false;
    // A CR at the end of the previous chunk and an LF at the start of this one end the reply here,
    // before any later CR LF of the same chunk.
    if (a->last_byte == '\r' && data[0] == '\n') {
        take = 1;
        complete = true;
    } else {
        // A CR in the very last byte cannot be judged yet; last_byte carries it over to the next
        // chunk.
        for (size_t i = 0; i + 1 < n; ++i) {
            if (data[i] == '\r' && data[i + 1] == '\n') {
                take = i + 2;
                complete = true;
                break;
            }
        }
    }
    // Kept up to date during an overflow as well, because the end of an oversized reply must still
    // be found when CR and LF come in separate chunks.
    a->last_byte = static_cast<unsigned char>(data[take - 1]);
    // Only the bytes that belong to this reply count towards its length.
    if (!a->overflowed && a->capacity > 0 && take <= a->capacity - 1 - a->response_len) {
        // One byte is reserved for the terminator: with a capacity of 8 and 5 bytes held, at most
        // 2 more are accepted.
        memcpy(a->response + a->response_len, data, take);
        a->response_len += take;
        a->response[a->response_len] = '\0';
    } else {
        // Stays set until the reset, so the rest of an oversized reply is consumed without being
        // stored and the following reply begins at the right byte.
        a->overflowed = true;
    }
    if (complete) {
        *state = a->overflowed ? TAVIK_REPLY_OVERFLOWED : TAVIK_REPLY_COMPLETE;
    }
    return take;
}

// ---- Encryption --------------------------------------------------------------------------------

static std::string opensslError() {
    char text[256];
    // ERR_get_error removes the oldest entry from the thread's error queue, so a second call for
    // the same failure would give a different text.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

// Far above the PEM text of any public key.
static const off_t KEY_FILE_MAX_BYTES = 64 * 1024;

// The key file's text, read whole. The file is opened without waiting and read only when it is a plain
// file of believable size, so that a pipe or a device in its place cannot hold the caller. 1 when it
// cannot be opened, -1 when it is refused or unreadable, 0 on success.
static int readKeyFile(const char* path, std::string& text) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 1;
    }
    struct stat status {};
    int result = -1;
    // Checks the opened descriptor and not the path, so the answer is about the very file that is
    // read below.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= KEY_FILE_MAX_BYTES) {
        // One byte more than allowed, so that a file of exactly 65536 bytes can be told from a
        // longer one: only the latter fills all 65537.
        text.resize(static_cast<size_t>(KEY_FILE_MAX_BYTES) + 1);
        size_t have = 0;
        for (;;) {
            const ssize_t count = read(fd, &text[have], text.size() - have);
            // A signal interrupted the read before it delivered data, so it is simply tried again.
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                result = count == 0 ? 0 : -1;
                break;
            }
            have += static_cast<size_t>(count);
            if (have == text.size()) {
                break; // grew past the bound since its size was taken
            }
        }
        text.resize(have);
        if (have > static_cast<size_t>(KEY_FILE_MAX_BYTES)) {
            result = -1;
        }
    }
    close(fd);
    return result;
}

// Encrypts the session id with the RSA public key in a PEM file and writes it to out as terminated
// base64 text. Returns 0 on success and -1 on failure. Once the arguments are accepted out is
// emptied, and it stays empty unless the whole operation succeeds.
int tavik_encrypt_session_id(char* out, size_t out_size, const char* key_path, const char* session_id) {
    if (out == nullptr || out_size == 0 || key_path == nullptr || session_id == nullptr) {
        return -1;
    }
    out[0] = '\0';
    std::string pem;
    const int read = readKeyFile(key_path, pem);
    if (read > 0) {
        TAVIK_ERROR("Could not find key file at: '%s'", key_path);
        return -1;
    }
    int result = -1;
    // The BIO reads straight from pem without copying it, so pem must live until the key is
    // parsed. A refused file leaves bio and key null and ends in the error message below.
    BIO* bio = read == 0 ? BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())) : nullptr;
    EVP_PKEY* key = bio != nullptr ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    // Declared ahead of the first goto, since C++ does not allow a jump over an initialisation.
    EVP_PKEY_CTX* pctx = nullptr;
    std::vector<unsigned char> encrypted;
    size_t encryptedLen = 0;
    if (key == nullptr) {
        TAVIK_ERROR("Error reading public key file: '%s'", key_path);
        goto done;
    }
    pctx = EVP_PKEY_CTX_new(key, nullptr);
    if (pctx == nullptr) {
        TAVIK_ERROR("Error creating OpenSSL public key context.");
        goto done;
    }
    if (EVP_PKEY_encrypt_init(pctx) <= 0) {
        TAVIK_ERROR("Error encountered while initializing OpenSSL encryption: '%s'", opensslError().c_str());
        goto done;
    }
    // This padding takes at least 11 bytes of the key size, so a 2048-bit key accepts up to 245
    // bytes of session id; a longer one makes the encryption fail.
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) <= 0) {
        TAVIK_ERROR("Error encountered while setting OpenSSL RSA padding: '%s'", opensslError().c_str());
        goto done;
    }
    encrypted.resize(static_cast<size_t>(EVP_PKEY_get_size(key) > 0 ? EVP_PKEY_get_size(key) : 0));
    // Goes in as the room available and comes back as the length actually written.
    encryptedLen = encrypted.size();
    if (encrypted.empty() ||
        EVP_PKEY_encrypt(pctx, encrypted.data(), &encryptedLen,
                         reinterpret_cast<const unsigned char*>(session_id), strlen(session_id)) <= 0) {
        TAVIK_ERROR("OpenSSL error encountered while performing public key encryption: '%s'",
                    opensslError().c_str());
        goto done;
    }
    {
        // Base64 turns each started group of 3 bytes into 4 characters, plus the terminator: 256
        // bytes give 4 * 86 + 1 = 345. EVP_EncodeBlock takes no output size, so this has to be
        // checked beforehand. The enclosing block lets the earlier gotos pass this variable.
        size_t needed = 4 * ((encryptedLen + 2) / 3) + 1;
        if (needed > out_size) {
            TAVIK_ERROR("dest buffer of size '%d' cannot fit encrypted string of length '%d'",
                        static_cast<int>(out_size), static_cast<int>(needed));
            goto done;
        }
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out), encrypted.data(),
                        static_cast<int>(encryptedLen));
        result = 0;
    }
done:
    // Success and failure both end here; the free functions accept null for whatever was not
    // created.
    EVP_PKEY_CTX_free(pctx);
    EVP_PKEY_free(key);
    // The error queue belongs to the thread, and entries left in it would turn up in the message
    // of a later, unrelated failure.
    ERR_clear_error();
    return result;
}

// Compares the reply's id with the expected one and writes idText only on a mismatch. Text that is
// not JSON has its own result: the caller discards mismatches alone, so such a reply still reaches
// the command's handler.
tavik_reply_match tavik_match_reply(const char* text, size_t len, int32_t expected, char* idText,
                                    size_t idTextSize) {
    cJSON* root = cJSON_ParseWithLength(text, len);
    if (root == nullptr) {
        return TAVIK_REPLY_NOT_JSON;
    }
    // A reply that is valid JSON but no object has no id and counts as a mismatch.
    const cJSON* id = cJSON_IsObject(root) ? cJSON_GetObjectItem(root, "id") : nullptr;
    tavik_reply_match match = TAVIK_REPLY_MISMATCH;
    if (!cJSON_IsNumber(id)) {
        tavik_copy_string(idText, "missing", idTextSize);
    } else if (id->valuedouble == static_cast<double>(expected)) {
        match = TAVIK_REPLY_MATCH;
    } else if (id->valuedouble == static_cast<double>(tavik_double_to_i32(id->valuedouble))) {
        snprintf(idText, idTextSize, "%d", tavik_double_to_i32(id->valuedouble));
    } else {
        // Reached by fractions such as 7.5, and also by whole numbers outside int32_t: 3000000000
        // saturates to 2147483647 and so fails the comparison above.
        tavik_copy_string(idText, "not an integer", idTextSize);
    }
    cJSON_Delete(root);
    return match;
}
