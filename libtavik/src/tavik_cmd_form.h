#pragma once
// The shape every command file shares (C++ only): a request begun with its DEBUG line, the caller's
// callback carried as the handler's user data, and a reply turned into a record that lives for the
// callback only.

#include <cJSON.h>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "helpers.h"
#include "tavik.h"
#include "tavik_log.h"

namespace tavik_form {

template <typename Callback> void* userData(Callback callback) {
    return reinterpret_cast<void*>(callback);
}

template <typename Callback> Callback callbackOf(void* userData) {
    return reinterpret_cast<Callback>(userData);
}

// New request with "id" and "method", logged at DEBUG under the calling source file.
inline cJSON* begin(tavik_context* ctx, int32_t id, const char* method, const char* file, int line) {
    if (ctx == nullptr) {
        return nullptr;
    }
    tavik_log(TAVIK_LOG_DEBUG, file, line, "%s", method);
    return tavik_request_new(id, method);
}

// Queues a request that has no "params".
inline int sendPlain(tavik_context* ctx, int32_t id, const char* method, const char* file, int line,
                     tavik_response_callback handler, void* callback) {
    cJSON* request = begin(ctx, id, method, file, line);
    if (request == nullptr) {
        return -1;
    }
    return tavik_request_send(ctx, request, handler, callback);
}

// Queues a request whose "params" object is filled by fill(params); when the JSON library fails or
// fill refuses, the request is freed and nothing is sent.
template <typename Fill>
int sendWithParams(tavik_context* ctx, int32_t id, const char* method, const char* file, int line,
                   tavik_response_callback handler, void* callback, Fill fill) {
    cJSON* request = begin(ctx, id, method, file, line);
    if (request == nullptr) {
        return -1;
    }
    cJSON* params = cJSON_AddObjectToObject(request, "params");
    if (params == nullptr || !fill(params)) {
        cJSON_Delete(request);
        return -1;
    }
    return tavik_request_send(ctx, request, handler, callback);
}

// A caller's flag may hold any byte; anything but 0 is set.
inline bool isSet(const bool& flag) {
    unsigned char byte = 0;
    memcpy(&byte, &flag, 1);
    return byte != 0;
}

// Queues a request whose "params" holds one text; a null text is refused.
inline int sendWithText(tavik_context* ctx, int32_t id, const char* method, const char* key, const char* text,
                        tavik_response_callback handler, void* callback, const char* file, int line) {
    if (text == nullptr) {
        return -1;
    }
    return sendWithParams(ctx, id, method, file, line, handler, callback, [key, text](cJSON* params) {
        return cJSON_AddStringToObject(params, key, text) != nullptr;
    });
}

inline bool addNumber(cJSON* object, const char* key, double value) {
    return cJSON_AddNumberToObject(object, key, value) != nullptr;
}

// A value the caller marked absent is left out of "params".
inline bool addOptional(cJSON* object, const char* key, double value, const bool& present) {
    return !isSet(present) || addNumber(object, key, value);
}

inline bool addOptionalBool(cJSON* object, const char* key, const bool& value, const bool& present) {
    return !isSet(present) || cJSON_AddBoolToObject(object, key, isSet(value)) != nullptr;
}

// The item only when it is an array, so that a reply's wrong type reads as an empty list.
inline const cJSON* asArray(const cJSON* item) {
    return cJSON_IsArray(item) ? item : nullptr;
}

inline const cJSON* arrayItem(const cJSON* object, const char* key) {
    return asArray(cJSON_GetObjectItem(object, key));
}

// Text of a fixed field up to its terminator, and never more than width - 1 characters, even when a
// caller left no terminator.
inline std::string fieldText(const char* field, size_t width) {
    return width > 0 ? std::string(field, strnlen(field, width - 1)) : std::string();
}

inline bool addText(cJSON* object, const char* key, const char* field, size_t width) {
    return cJSON_AddStringToObject(object, key, fieldText(field, width).c_str()) != nullptr;
}

// Names from the result's array `key`, in order, at most `Capacity`; returns how many.
template <size_t Capacity, size_t Width>
int64_t readTexts(char (&texts)[Capacity][Width], const cJSON* result, const char* key) {
    int64_t count = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, arrayItem(result, key)) {
        if (count >= static_cast<int64_t>(Capacity)) {
            break;
        }
        tavik_copy_string(texts[count], cJSON_GetStringValue(item), Width);
        ++count;
    }
    return count;
}

// Fills the record on status 0, frees the tree and calls back once; the record exists for the
// callback only and is not handed over on any other status.
template <typename Record, typename Callback, typename Fill>
void finishReply(tavik_context* ctx, tavik_reply& parsed, void* callback, Record* record, Fill& fill) {
    if (parsed.status == TAVIK_STATUS_OK) {
        fill(*record, parsed.result);
    }
    tavik_reply_close(&parsed);
    if (callback != nullptr) {
        callbackOf<Callback>(callback)(ctx, parsed.status, parsed.id,
                                       parsed.status == TAVIK_STATUS_OK ? record : nullptr);
    }
}

// A reply whose result fills a record of type Record held by the handler.
template <typename Record, typename Callback, typename Fill>
void replyWithRecord(tavik_context* ctx, int status, const char* reply, void* callback, const char* method,
                     Fill fill) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, method);
    Record record{};
    finishReply<Record, Callback>(ctx, parsed, callback, &record, fill);
}

// The same for records too large for the loop thread's stack; when memory runs out the reply
// counts as failed.
template <typename Record, typename Callback, typename Fill>
void replyWithHeapRecord(tavik_context* ctx, int status, const char* reply, void* callback,
                         const char* method, Fill fill) {
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, method);
    std::unique_ptr<Record> record;
    if (parsed.status == TAVIK_STATUS_OK) {
        record.reset(new (std::nothrow) Record());
        if (record == nullptr) {
            TAVIK_ERROR("No memory for the '%s' reply", method);
            parsed.status = TAVIK_STATUS_ERROR_REPLY;
        }
    }
    finishReply<Record, Callback>(ctx, parsed, callback, record.get(), fill);
}

} // namespace tavik_form

#define TAVIK_SEND_WITH_TEXT(ctx, id, method, key, text, handler, callback)                                  \
    tavik_form::sendWithText((ctx), (id), (method), (key), (text), (handler), (callback), __FILE__, __LINE__)
#define TAVIK_SEND_WITHOUT_PARAMS(ctx, id, method, handler, callback)                                        \
    tavik_form::sendPlain((ctx), (id), (method), __FILE__, __LINE__, (handler), (callback))
// The last argument fills "params" and reports whether it succeeded.
#define TAVIK_SEND_WITH_PARAMS(ctx, id, method, handler, callback, ...)                                      \
    tavik_form::sendWithParams((ctx), (id), (method), __FILE__, __LINE__, (handler), (callback), __VA_ARGS__)
