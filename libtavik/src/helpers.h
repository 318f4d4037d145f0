#pragma once
// Internal helpers of the tavik library: the lock and sleep layer that stands in for the Windows
// slim reader/writer locks, status maps, texts, JSON value readers, reply framing and encryption.

#include <cJSON.h>
#include <stddef.h>
#include <stdint.h>
#include <uv.h>

#include "tavik.h"

// ---- Lock and sleep layer ----------------------------------------------------------------------
struct tavik_rwlock {
    uv_rwlock_t lock;
};
void tavik_rwlock_init(tavik_rwlock* lock);
void tavik_rwlock_destroy(tavik_rwlock* lock);
void tavik_rwlock_lock_shared(tavik_rwlock* lock);
void tavik_rwlock_unlock_shared(tavik_rwlock* lock);
void tavik_rwlock_lock_exclusive(tavik_rwlock* lock);
void tavik_rwlock_unlock_exclusive(tavik_rwlock* lock);
void tavik_sleep_ms(unsigned int ms);

// ---- Texts and status maps ---------------------------------------------------------------------
// Copies at most size - 1 characters and always terminates; nothing when a pointer is null.
void tavik_copy_string(char* dst, const char* src, size_t size);
void tavik_to_lower(char* text);
const char* tavik_data_kind_name(int kind);
int tavik_status_from_uv_error(int code);
int tavik_file_status_from_uv_error(int code);
// Name of a tavik_status for log lines.
const char* tavik_status_name(int status);

// Radar text made fit for a log line: control characters escaped, and the values of the members
// that carry secrets ("session_id", "uuid", "key") replaced by "****". The result is malloc'd.
char* tavik_log_text(const char* text, size_t len);

// How a control-port reply relates to the request in flight, matched by its "id". On a mismatch
// idText receives the reply's id, "missing" or "not an integer", cut to idTextSize.
enum tavik_reply_match { TAVIK_REPLY_NOT_JSON, TAVIK_REPLY_MATCH, TAVIK_REPLY_MISMATCH };
tavik_reply_match tavik_match_reply(const char* text, size_t len, int32_t expected, char* idText,
                                    size_t idTextSize);

// ---- Versions ----------------------------------------------------------------------------------
struct tavik_version {
    uint32_t major;
    uint32_t minor;
    uint32_t patch;
};
// The leading "major.minor.patch" as sscanf "%d.%d.%d" reads it: whatever follows is ignored, and a
// part that cannot be read is 0, as are those after it. Returns how many parts were read.
int tavik_parse_version(const char* text, tavik_version* out);

// ---- JSON values -------------------------------------------------------------------------------
// Readers of one member of an object (letter case ignored). Missing or mistyped members read as
// NaN, 0, false or an empty text; out-of-range numbers saturate instead of overflowing.
double tavik_json_double(const cJSON* object, const char* key);
float tavik_json_float(const cJSON* object, const char* key);
int16_t tavik_json_i16(const cJSON* object, const char* key);
int32_t tavik_json_i32(const cJSON* object, const char* key);
uint64_t tavik_json_u64(const cJSON* object, const char* key);
int64_t tavik_json_i64(const cJSON* object, const char* key);
bool tavik_json_true(const cJSON* object, const char* key);
void tavik_json_text(char* dst, size_t size, const cJSON* object, const char* key);
int32_t tavik_double_to_i32(double value);

// ---- Requests and replies ----------------------------------------------------------------------
// New request object with "id" and "method"; null when the JSON library fails.
cJSON* tavik_request_new(int32_t id, const char* method);
// Prints the request into the context's command buffer, adds CR LF and queues it. Frees the object.
int tavik_request_send(tavik_context* ctx, cJSON* request, tavik_response_callback handler, void* user_data);

struct tavik_reply {
    cJSON* root;
    const cJSON* result; // the "result" object when status is 0
    int status;
    int32_t id;
};
// Parses a reply for a handler. An error reply is logged with "'<method>' caused '%s' (%d)", or
// "command caused '%s' (%d)" when method is null.
void tavik_reply_open(tavik_reply* reply, int status, const char* text, const char* method);
void tavik_reply_close(tavik_reply* reply);

// ---- Reply framing -----------------------------------------------------------------------------
enum tavik_reply_state {
    TAVIK_REPLY_PARTIAL,
    TAVIK_REPLY_COMPLETE,
    TAVIK_REPLY_OVERFLOWED,
};

// Collects one reply line from the chunks that the socket delivers. Works on bytes: a chunk may hold
// NUL bytes, and CR and LF may arrive in different chunks.
struct tavik_reply_assembler {
    char* response; // capacity bytes, always terminated
    size_t capacity;
    size_t response_len;
    bool overflowed;
    unsigned char last_byte;
};
void tavik_assembler_init(tavik_reply_assembler* a, char* buffer, size_t capacity);
void tavik_assembler_reset(tavik_reply_assembler* a);
// Takes the bytes of the current reply from data; returns how many it took. When the reply ends
// within them, state tells whether it was kept (COMPLETE) or was too long (OVERFLOWED); the caller
// then resets the assembler before feeding the rest.
size_t tavik_assembler_feed(tavik_reply_assembler* a, const char* data, size_t n, tavik_reply_state* state);

// ---- Encryption --------------------------------------------------------------------------------
// Encrypts the session id with the RSA public key in key_path (PKCS #1 v1.5) and writes it as
// Base64 without line breaks. 0 on success, -1 on every failure.
int tavik_encrypt_session_id(char* out, size_t out_size, const char* key_path, const char* session_id);
