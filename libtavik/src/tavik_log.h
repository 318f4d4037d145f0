#pragma once
// Levelled logger of the tavik client library: one per process, shared by every context.

#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tavik_log_level {
    TAVIK_LOG_TRACE = 0,
    TAVIK_LOG_DEBUG = 1,
    TAVIK_LOG_INFO = 2,
    TAVIK_LOG_WARN = 3,
    TAVIK_LOG_ERROR = 4,
    TAVIK_LOG_FATAL = 5,
} tavik_log_level;

#define TAVIK_LOG_SINKS 32

// What one log call hands to each writer. The argument list is started afresh for every writer.
typedef struct tavik_log_event {
    va_list ap;
    const char* fmt;
    const char* file;
    struct tm* time;
    FILE* stream;
    int line;
    int level;
} tavik_log_event;

typedef void (*tavik_log_writer)(tavik_log_event* event);

void tavik_log(int level, const char* file, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void tavik_log_set_level(int level);
void tavik_log_set_quiet(bool quiet);
const char* tavik_log_level_name(int level);
int tavik_log_add_sink(tavik_log_writer writer, FILE* stream, int level);
int tavik_log_add_file_sink(FILE* stream, int level);
int tavik_log_remove_sink(int slot);
// True when some sink would write a message of this level; lets callers skip costly preparation.
bool tavik_log_enabled(int level);

#define TAVIK_TRACE(...) tavik_log(TAVIK_LOG_TRACE, __FILE__, __LINE__, __VA_ARGS__)
#define TAVIK_DEBUG(...) tavik_log(TAVIK_LOG_DEBUG, __FILE__, __LINE__, __VA_ARGS__)
#define TAVIK_INFO(...) tavik_log(TAVIK_LOG_INFO, __FILE__, __LINE__, __VA_ARGS__)
#define TAVIK_WARN(...) tavik_log(TAVIK_LOG_WARN, __FILE__, __LINE__, __VA_ARGS__)
#define TAVIK_ERROR(...) tavik_log(TAVIK_LOG_ERROR, __FILE__, __LINE__, __VA_ARGS__)

#ifdef __cplusplus
}
#endif
