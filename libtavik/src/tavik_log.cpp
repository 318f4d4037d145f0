/*
 * Sends log messages to stderr and to a fixed table of extra streams, under one process-wide
 * mutex. The shared state is built on first use, so no setup call is needed. A log call tests the
 * level once for the console and again for each occupied slot, then hands every chosen writer the
 * same event with its argument list restarted. Writers run with the mutex held, so a writer must
 * not call back into the functions here that take it.
 */
#include "tavik_log.h"

#include <uv.h>

namespace {

struct Sink {
    tavik_log_writer writer;
    FILE* stream;
    int level;
};

struct LoggerState {
    uv_mutex_t lock;
    int level = TAVIK_LOG_TRACE;
    bool quiet = false;
    Sink sinks[TAVIK_LOG_SINKS] = {};
};

uv_once_t g_once = UV_ONCE_INIT;
LoggerState* g_state = nullptr;

void initState() {
    // Never freed: contexts may still log while static destructors run at exit.
    g_state = new LoggerState();
    uv_mutex_init(&g_state->lock);
}

LoggerState& state() {
    uv_once(&g_once, initState);
    return *g_state;
}

// Both tables are indexed by level, so their order must follow the level constants (3 gives WARN),
// and a level has to be range-checked before it gets here, as tavik_log does.
const char* const kNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
const char* const kColours[] = {"\x1b[94m", "\x1b[36m", "\x1b[32m", "\x1b[33m", "\x1b[31m", "\x1b[35m"};

void consoleWriter(tavik_log_event* ev) {
    char when[16];
    strftime(when, sizeof when, "%H:%M:%S", ev->time);
    fprintf(ev->stream, "%s %s%-5s\x1b[0m \x1b[90m%s:%d:\x1b[0m ", when, kColours[ev->level],
            kNames[ev->level], ev->file, ev->line);
    vfprintf(ev->stream, ev->fmt, ev->ap);
    fputc('\n', ev->stream);
    fflush(ev->stream);
}

void fileWriter(tavik_log_event* ev) {
    char when[64];
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", ev->time);
    fprintf(ev->stream, "%s %-5s %s:%d: ", when, kNames[ev->level], ev->file, ev->line);
    vfprintf(ev->stream, ev->fmt, ev->ap);
    fputc('\n', ev->stream);
    fflush(ev->stream);
}

} // namespace

extern "C" {

void tavik_log(int level, const char* file, int line, const char* fmt, ...) {
    if (level < TAVIK_LOG_TRACE || level > TAVIK_LOG_FATAL || fmt == nullptr) {
        return;
    }
    LoggerState& s = state();
    tavik_log_event ev;
    ev.fmt = fmt;
    ev.file = file ? file : "";
    ev.line = line;
    ev.level = level;
    struct tm when;
    ev.time = nullptr;

    // Reads the clock for the first writer that needs it and reuses the result, so one message
    // carries the same time everywhere and a filtered message costs no clock call.
    auto takeTime = [&]() {
        if (ev.time == nullptr) {
            time_t now = time(nullptr);
            localtime_r(&now, &when);
            ev.time = &when;
        }
    };

    uv_mutex_lock(&s.lock);
    // Quiet and the global level hold back only the console. With the level at WARN, an INFO
    // message skips stderr but still reaches a sink added at DEBUG.
    if (!s.quiet && level >= s.level) {
        takeTime();
        ev.stream = stderr;
        va_start(ev.ap, fmt);
        consoleWriter(&ev);
        va_end(ev.ap);
    }
    for (const Sink& sink : s.sinks) {
        if (sink.writer == nullptr || sink.level > level) {
            continue;
        }
        takeTime();
        ev.stream = sink.stream;
        va_start(ev.ap, fmt);
        sink.writer(&ev);
        va_end(ev.ap);
    }
    uv_mutex_unlock(&s.lock);
}

void tavik_log_set_level(int level) {
    LoggerState& s = state();
    uv_mutex_lock(&s.lock);
    s.level = level;
    uv_mutex_unlock(&s.lock);
}

void tavik_log_set_quiet(bool quiet) {
    LoggerState& s = state();
    uv_mutex_lock(&s.lock);
    s.quiet = quiet;
    uv_mutex_unlock(&s.lock);
}

const char* tavik_log_level_name(int level) {
    if (level < TAVIK_LOG_TRACE || level > TAVIK_LOG_FATAL) {
        return "UNKNOWN";
    }
    return kNames[level];
}

// Takes the first empty slot and returns its index, which is what tavik_log_remove_sink expects.
// On -1 (null argument or full table) nothing is stored and the stream stays the caller's to
// close.
int tavik_log_add_sink(tavik_log_writer writer, FILE* stream, int level) {
    if (writer == nullptr || stream == nullptr) {
        return -1;
    }
    LoggerState& s = state();
    int slot = -1;
    uv_mutex_lock(&s.lock);
    for (int i = 0; i < TAVIK_LOG_SINKS; ++i) {
        if (s.sinks[i].writer == nullptr) {
            s.sinks[i] = Sink{writer, stream, level};
            slot = i;
            break;
        }
    }
    uv_mutex_unlock(&s.lock);
    return slot;
}

int tavik_log_add_file_sink(FILE* stream, int level) {
    return tavik_log_add_sink(fileWriter, stream, level);
}

// Also closes the stream, so the caller must not close it again. An empty slot gives -1, and a
// freed slot may be handed out anew, so an index is dead once removed.
int tavik_log_remove_sink(int slot) {
    if (slot < 0 || slot >= TAVIK_LOG_SINKS) {
        return -1;
    }
    LoggerState& s = state();
    FILE* stream = nullptr;
    uv_mutex_lock(&s.lock);
    if (s.sinks[slot].writer != nullptr) {
        stream = s.sinks[slot].stream;
        s.sinks[slot] = Sink{};
    }
    // Closed under the lock so that no writer can be using the stream at that moment.
    if (stream != nullptr) {
        fclose(stream);
    }
    uv_mutex_unlock(&s.lock);
    return stream != nullptr ? 0 : -1;
}

bool tavik_log_enabled(int level) {
    LoggerState& s = state();
    bool enabled = false;
    uv_mutex_lock(&s.lock);
    if (!s.quiet && level >= s.level) {
        enabled = true;
    }
    for (const Sink& sink : s.sinks) {
        if (sink.writer != nullptr && sink.level <= level) {
            enabled = true;
        }
    }
    uv_mutex_unlock(&s.lock);
    return enabled;
}

} // extern "C"
