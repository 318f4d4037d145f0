// Public functions of the tavik library: contexts, logging controls, the control port, the
// command ring and role authorisation. They run on the caller's thread.

#include "tavik.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/crypto.h>

#include "tavik_internal.h"
#include "tavik_log.h"
#include "tavik_user_cmds.h"

namespace {

// Means that no level was chosen yet. The first context replaces it with TAVIK_LOG_INFO, while a
// level set before that context is created is kept.
constexpr int kLevelUnset = 6;
std::atomic<int> g_libraryLevel{kLevelUnset};

struct RoleEntry {
    int bit;
    const char* name;
    const char* keyFile;
};

// Role masks are stored through uint8_t casts, so each bit here must fit in eight bits. The name
// is what the authorise command sends, and the key file is looked up in the caller's key folder.
const RoleEntry kRoles[] = {
    {SUPER_USER, "SUPER_USER", "authorize-super_user-v1-pub.pem"},
    {FIELD_UPGRADE_USER, "FIELD_UPGRADE_USER", "authorize-field_upgrade_user-v1-pub.pem"},
    {APPLICATION_ENGINEER, "APPLICATION_ENGINEER", "authorize-application_engineer-v1-pub.pem"},
    {EXPERIMENTAL_USER, "EXPERIMENTAL_USER", "authorize-experimental_user-v1-pub.pem"},
    {RESELLER, "RESELLER", "authorize-reseller-v1-pub.pem"},
    {CORVANE_ONLY, "CORVANE_ONLY", "authorize-corvane_only-v1-pub.pem"},
};

// Compares the whole value, so zero gives null and a caller authorises one role per call.
const RoleEntry* findRole(int bit) {
    for (const RoleEntry& role : kRoles) {
        if (role.bit == bit) {
            return &role;
        }
    }
    return nullptr;
}

// Checks up to TAVIK_POLL_ROUNDS times, 50 ms apart.
template <typename Condition> bool pollUntil(Condition done) {
    for (int round = 0; round < TAVIK_POLL_ROUNDS; ++round) {
        if (done()) {
            return true;
        }
        // No sleep follows the last check: three rounds would check three times and sleep twice.
        if (round + 1 < TAVIK_POLL_ROUNDS) {
            tavik_sleep_ms(TAVIK_TICK_MS);
        }
    }
    return false;
}

const char* findCrLf(const char* text, size_t len) {
    // Written as i + 1 < len because len - 1 would wrap around for an empty text. The first pair
    // is returned, which lets tavik_queue_command notice a terminator in the middle.
    for (size_t i = 0; i + 1 < len; ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            return text + i;
        }
    }
    return nullptr;
}

// Replies are matched to requests by id, so a request must carry a whole-number id.
bool requestId(const char* text, size_t len, int32_t* id) {
    cJSON* root = cJSON_ParseWithLength(text, len);
    // Text that does not parse gives a null root, which passes through these checks as a missing
    // id.
    const cJSON* item = cJSON_IsObject(root) ? cJSON_GetObjectItemCaseSensitive(root, "id") : nullptr;
    // The id must survive conversion to an integer and back: 3.0 is accepted, 3.5 cannot compare
    // equal to any integer and is refused.
    bool ok = cJSON_IsNumber(item) &&
              item->valuedouble == static_cast<double>(tavik_double_to_i32(item->valuedouble));
    if (ok) {
        *id = tavik_double_to_i32(item->valuedouble);
    }
    cJSON_Delete(root);
    return ok;
}

// Also used for a context whose buffers were only partly allocated, as free accepts null. The loop
// is a member of the context, so an opened loop must be closed first.
void freeContext(tavik_context* ctx) {
    free(ctx->command_buffer);
    free(ctx->response_buffer);
    delete ctx;
}

// Call only when the loop thread has ended or never started, since destroying a lock that is in
// use is undefined.
void destroyLocks(tavik_context* ctx) {
    tavik_port* ports[1 + TAVIK_DATA_PORTS] = {&ctx->control.port};
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        ports[i + 1] = tavik_data_port_at(ctx, i);
    }
    for (tavik_port* port : ports) {
        tavik_rwlock_destroy(&port->flags_lock);
        tavik_rwlock_destroy(&port->recording_lock);
    }
    tavik_rwlock_destroy(&ctx->loop_lock);
    uv_mutex_destroy(&ctx->control.ring_lock);
    uv_mutex_destroy(&ctx->record_lock);
    uv_mutex_destroy(&ctx->session_lock);
    uv_mutex_destroy(&ctx->command_lock);
}

// Visitor for uv_walk. Closing a handle twice is an error in libuv, hence the test. No close
// callback is needed because the handles are members of the context and are freed with it.
void closeAll(uv_handle_t* handle, void*) {
    if (!uv_is_closing(handle)) {
        uv_close(handle, nullptr);
    }
}

} // namespace

// ---- Port state words --------------------------------------------------------------------------

uint32_t tavik_port_flags(tavik_port* port) {
    tavik_rwlock_lock_shared(&port->flags_lock);
    uint32_t flags = port->flags;
    tavik_rwlock_unlock_shared(&port->flags_lock);
    return flags;
}

// Sets bits in a word shared between threads and returns the word as it stood right after the
// change. A libuv timer may be touched only on its loop's thread, so code on other threads must
// pass a null timer.
uint32_t tavik_set_flags(tavik_rwlock* lock, uint32_t* word, uint32_t bits, uv_timer_t* timer,
                         uv_timer_cb on_timeout) {
    tavik_rwlock_lock_exclusive(lock);
    *word |= bits;
    uint32_t now = *word;
    tavik_rwlock_unlock_exclusive(lock);
    // A bit that marks an operation under way starts a one-shot timeout for it. A command in
    // flight is left out, so no timeout is started here for commands.
    if (timer != nullptr && (bits & PORT_BUSY) && !(bits & PORT_COMMAND_IN_FLIGHT)) {
        uv_timer_start(timer, on_timeout, TAVIK_EVENT_TIMEOUT_MS, 0);
    }
    return now;
}

uint32_t tavik_clear_flags(tavik_rwlock* lock, uint32_t* word, uint32_t bits, uv_timer_t* timer) {
    tavik_rwlock_lock_exclusive(lock);
    *word &= ~bits;
    uint32_t now = *word;
    tavik_rwlock_unlock_exclusive(lock);
    // Depends only on the bits being cleared: clearing a busy bit stops the timer even if others
    // remain set.
    if (timer != nullptr && (bits & PORT_BUSY)) {
        uv_timer_stop(timer);
    }
    return now;
}

// For the loop thread only, since it may start the port's event timer. Other threads use
// tavik_port_request, which changes the word alone.
uint32_t tavik_port_set_flags(tavik_port* port, uint32_t bits) {
    return tavik_set_flags(&port->flags_lock, &port->flags, bits, &port->event_timer, tavik_on_event_timeout);
}

uint32_t tavik_port_clear_flags(tavik_port* port, uint32_t bits) {
    return tavik_clear_flags(&port->flags_lock, &port->flags, bits, &port->event_timer);
}

uint32_t tavik_port_request(tavik_port* port, uint32_t bits) {
    return tavik_set_flags(&port->flags_lock, &port->flags, bits, nullptr, nullptr);
}

// Run before the loop thread exists, because it registers handles with the loop. Their data
// pointers refer to the port, so the port must not move afterwards.
void tavik_port_init(tavik_context* ctx, tavik_port* port, int32_t kind) {
    port->flags = 0;
    port->connected = false;
    port->recording = false;
    port->context = ctx;
    port->kind = kind;
    tavik_rwlock_init(&port->flags_lock);
    tavik_rwlock_init(&port->recording_lock);
    uv_check_init(&ctx->loop, &port->check);
    port->check.data = port;
    uv_timer_init(&ctx->loop, &port->event_timer);
    port->event_timer.data = port;
}

int tavik_port_disconnect(tavik_port* port) {
    // A connection that is asked for or under way is cancelled too, so no TCP handle outlives it.
    if (!port->connected && !(tavik_port_flags(port) & (PORT_CONNECT_REQUESTED | PORT_BUSY))) {
        return 0;
    }
    // The bit serves as both request and answer: this thread sleeps until it is cleared elsewhere.
    // On a timeout -1 is returned and the request stays set.
    tavik_port_request(port, PORT_DISCONNECT_REQUESTED);
    for (int round = 0; round < TAVIK_POLL_ROUNDS; ++round) {
        tavik_sleep_ms(TAVIK_TICK_MS);
        if (!(tavik_port_flags(port) & PORT_DISCONNECT_REQUESTED)) {
            return 0;
        }
    }
    return -1;
}

void tavik_forget_session(tavik_context* ctx) {
    uv_mutex_lock(&ctx->session_lock);
    ctx->session_id[0] = '\0';
    ctx->session_ready = false;
    // tavik_authorize_role compares this number before and after its encryption, so a session
    // replaced in between is noticed even if the new one is already ready.
    ctx->session_generation++;
    uv_mutex_unlock(&ctx->session_lock);
    // Clearing the pending bits also ends a tavik_authorize_role call still waiting for its reply.
    ctx->pending_roles = 0;
    ctx->authorized_roles = 0;
}

void tavik_release_command_ring(tavik_context* ctx) {
    tavik_control_port* c = &ctx->control;
    uv_mutex_lock(&c->ring_lock);
    tavik_packet_queue& q = c->port.queue;
    // Null slots mean the ring was released before or never built. After a failed allocation the
    // remaining entries are null from calloc, and freeing them does nothing.
    if (q.slots != nullptr) {
        for (uint64_t i = 0; i < q.queue_size; ++i) {
            free(q.slots[i]);
        }
        free(q.slots);
    }
    q.slots = nullptr;
    q.head = 0;
    q.stored = 0;
    for (int i = 0; i < TAVIK_COMMAND_SLOTS; ++i) {
        c->handlers[i] = nullptr;
        c->user_data[i] = nullptr;
    }
    // Cleared under the ring lock, so a concurrent tavik_queue_command either finds whole slots or
    // is refused. Handlers of commands still in the ring are dropped without being called.
    c->ring_active = false;
    uv_mutex_unlock(&c->ring_lock);
}

// ---- Contexts ----------------------------------------------------------------------------------

extern "C" {

int tavik_create_context(tavik_context** out, const char* name, const char* host) {
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    int unset = kLevelUnset;
    // The exchange succeeds only while the level is unset, so later contexts do not reset a level
    // the program has chosen.
    if (g_libraryLevel.compare_exchange_strong(unset, TAVIK_LOG_INFO)) {
        tavik_log_set_level(TAVIK_LOG_INFO);
    }
    tavik_context* ctx = new (std::nothrow) tavik_context{};
    if (ctx == nullptr) {
        return -1;
    }
    // Both buffers are far too large for a thread's stack; the command buffer has room for CR LF.
    ctx->command_buffer = static_cast<char*>(calloc(TAVIK_MESSAGE_SIZE + 2, 1));
    ctx->response_buffer = static_cast<char*>(calloc(TAVIK_MESSAGE_SIZE, 1));
    // uv_loop_init is tried last, so a failure here never leaves an open loop behind and freeing
    // the memory is enough.
    if (ctx->command_buffer == nullptr || ctx->response_buffer == nullptr || uv_loop_init(&ctx->loop) != 0) {
        freeContext(ctx);
        return -1;
    }
    tavik_copy_string(ctx->host, host, sizeof ctx->host);
    tavik_copy_string(ctx->name, name, sizeof ctx->name);
    ctx->file_number = 1;
    ctx->rotation_period_s = 300;

    tavik_port_init(ctx, &ctx->control.port, TAVIK_CONTROL);
    ctx->control.port.connect_handler = tavik_on_control_connected;
    uv_mutex_init(&ctx->control.ring_lock);
    tavik_assembler_init(&ctx->control.assembler, ctx->response_buffer, TAVIK_MESSAGE_SIZE);
    // Gives each data port its kind by index. Rotation walks the ports in this order, which
    // differs from the order used by starting and stopping a recording.
    const int kinds[TAVIK_DATA_PORTS] = {TAVIK_TRACKS,  TAVIK_DETECTIONS, TAVIK_BEAMS,     TAVIK_MEASUREMENTS,
                                         TAVIK_COOKIES, TAVIK_STATUS,     TAVIK_KINEMATICS};
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        tavik_port* port = tavik_data_port_at(ctx, i);
        tavik_port_init(ctx, port, kinds[i]);
        port->connect_handler = tavik_on_data_connected;
        // Zero is a valid descriptor, so having no file needs a negative value.
        port->file = -1;
    }
    tavik_rwlock_init(&ctx->loop_lock);
    uv_mutex_init(&ctx->record_lock);
    uv_mutex_init(&ctx->session_lock);
    uv_mutex_init(&ctx->command_lock);

    uv_timer_init(&ctx->loop, &ctx->service_timer);
    ctx->service_timer.data = ctx;
    // The first tick is due at once, the following ones every TAVIK_TICK_MS. The rotation timer
    // below is only initialised; starting a recording asks the loop thread to arm it.
    uv_timer_start(&ctx->service_timer, tavik_on_service_timer, 0, TAVIK_TICK_MS);
    uv_timer_init(&ctx->loop, &ctx->rotation_timer);
    ctx->rotation_timer.data = ctx;

    // All handles and locks must exist by now, as the new thread may use them immediately.
    if (uv_thread_create(&ctx->thread, tavik_loop_thread, ctx) != 0) {
        // With no loop thread, the loop is run here so the close requests complete; uv_loop_close
        // refuses a loop that still has open handles.
        uv_walk(&ctx->loop, closeAll, nullptr);
        uv_run(&ctx->loop, UV_RUN_DEFAULT);
        uv_loop_close(&ctx->loop);
        destroyLocks(ctx);
        freeContext(ctx);
        return -1;
    }
    *out = ctx;
    return 0;
}

int tavik_destroy_context(tavik_context* ctx) {
    if (ctx == nullptr) {
        return -1;
    }
    // Ports are shut down while the loop thread can still serve the requests, and only then is it
    // told to stop. Each step may wait and its result is ignored, because the join and the
    // releases below follow in any case.
    tavik_disconnect_control_port(ctx);
    tavik_unsubscribe_tracks(ctx);
    tavik_unsubscribe_beams(ctx);
    tavik_unsubscribe_detections(ctx);
    tavik_unsubscribe_measurements(ctx);
    tavik_unsubscribe_cookies(ctx);
    tavik_unsubscribe_status(ctx);
    tavik_unsubscribe_kinematics(ctx);
    tavik_set_flags(&ctx->loop_lock, &ctx->loop_flags, LOOP_STOP_REQUESTED, nullptr, nullptr);
    // The tick closes every handle, after which the loop run and the thread end.
    uv_thread_join(&ctx->thread);
    // The context is freed whatever this returns, so the caller must not use the pointer again
    // even after an error.
    int rc = uv_loop_close(&ctx->loop);
    if (rc != 0) {
        char name[64];
        char text[256];
        uv_err_name_r(rc, name, sizeof name);
        uv_strerror_r(rc, text, sizeof text);
        TAVIK_ERROR("%s context event loop failed to close with '%s: %s'", ctx->name, name, text);
    }
    tavik_release_command_ring(ctx);
    // A disconnection that timed out may have left a port's queue behind.
    for (int i = 0; i < TAVIK_DATA_PORTS; ++i) {
        tavik_release_data_port(tavik_data_port_at(ctx, i));
    }
    destroyLocks(ctx);
    freeContext(ctx);
    return rc;
}

// The name lives inside the context and becomes invalid when the context is destroyed.
const char* tavik_get_context_name(const tavik_context* ctx) {
    return ctx != nullptr ? ctx->name : nullptr;
}

uint8_t tavik_get_authorized_roles(const tavik_context* ctx) {
    return ctx != nullptr ? ctx->authorized_roles.load() : 0;
}

void tavik_set_rotation_period(tavik_context* ctx, int32_t seconds) {
    if (ctx == nullptr) {
        return;
    }
    // A timer of 0 ms would rotate the files on every loop turn.
    if (seconds < 1) {
        TAVIK_WARN("%s: rotation period of %d s refused, keeping %d s", ctx->name, seconds,
                   ctx->rotation_period_s.load());
        return;
    }
    // A rotation timer already running keeps its interval; the new value is read the next time the
    // timer is armed.
    ctx->rotation_period_s = seconds;
}

// ---- Logging controls --------------------------------------------------------------------------

int tavik_get_log_level(void) {
    return g_libraryLevel.load();
}

void tavik_set_log_level(int level) {
    if (g_libraryLevel.exchange(level) != level) {
        tavik_log_set_level(level);
    }
}

int tavik_add_log_file(const char* path, int level) {
    if (path == nullptr) {
        return -1;
    }
    FILE* file = fopen(path, "a");
    if (file == nullptr) {
        return -1;
    }
    // On success the sink keeps the open file, and the slot is what tavik_remove_log_file expects.
    // On failure the file is still ours to close.
    int slot = tavik_log_add_file_sink(file, level);
    if (slot < 0) {
        fclose(file);
    }
    return slot;
}

int tavik_remove_log_file(int slot) {
    return tavik_log_remove_sink(slot);
}

void tavik_log_versions(void) {
    TAVIK_INFO("Libtavik: %s\nBrenvo API: %s", TAVIK_LIBRARY_VERSION, TAVIK_RADAR_API_VERSION);
}

// ---- Control port ------------------------------------------------------------------------------

int tavik_connect_control_port(tavik_context* ctx, int port, tavik_connect_callback on_connect) {
    if (ctx == nullptr) {
        return -1;
    }
    tavik_control_port* c = &ctx->control;
    // Anything in the word means a connection, a disconnection or a close is still under way.
    if (c->port.connected || (tavik_port_flags(&c->port) & ~PORT_CLOSE_FILE_REQUESTED) != 0) {
        return -1;
    }
    // Port and callback are stored before the connect request is raised at the end, so whoever
    // sees the request finds them in place. A return of 0 means only that the connection was
    // requested.
    c->port.port = port;
    c->port.on_connect = on_connect;
    tavik_forget_session(ctx);

    uv_mutex_lock(&c->ring_lock);
    tavik_packet_queue& q = c->port.queue;
    q.queue_size = TAVIK_COMMAND_SLOTS;
    q.max_size = TAVIK_MESSAGE_SIZE;
    q.head = 0;
    q.stored = 0;
    // The pointer array starts out zeroed so that tavik_release_command_ring can clean up after a
    // partial allocation.
    q.slots = static_cast<uint8_t**>(calloc(TAVIK_COMMAND_SLOTS, sizeof(uint8_t*)));
    bool ok = q.slots != nullptr;
    for (int i = 0; ok && i < TAVIK_COMMAND_SLOTS; ++i) {
        q.slots[i] = static_cast<uint8_t*>(calloc(TAVIK_MESSAGE_SIZE, 1));
        ok = q.slots[i] != nullptr;
    }
    c->ring_active = ok;
    uv_mutex_unlock(&c->ring_lock);
    if (!ok) {
        // Called after the unlock because the release takes the ring lock itself.
        tavik_release_command_ring(ctx);
        return -1;
    }
    // Every connection starts with the identity (for the version check) and the session id.
    if (tavik_cmd_get_idn(ctx, 0, tavik_check_api_version) != 0 ||
        tavik_cmd_get_session_id(ctx, 1, tavik_on_session_id) != 0) {
        tavik_release_command_ring(ctx);
        return -1;
    }
    tavik_port_request(&c->port, PORT_CONNECT_REQUESTED);
    return 0;
}

int tavik_disconnect_control_port(tavik_context* ctx) {
    if (ctx == nullptr) {
        return -1;
    }
    return tavik_port_disconnect(&ctx->control.port);
}

// Copies the request into the ring, so the caller's text may go away after the call. The user data
// is kept as a bare pointer and must stay valid until the handler runs.
int tavik_queue_command(tavik_context* ctx, const char* request, tavik_response_callback handler,
                        void* user_data) {
    if (ctx == nullptr || request == nullptr) {
        return -1;
    }
    size_t len = strlen(request);
    const char* crlf = findCrLf(request, len);
    if (crlf == nullptr) {
        TAVIK_WARN("No termination characters in command request, discarding.");
        return -1;
    }
    // The first CR LF must also be the last two characters. The plain "get" dump request is 28
    // characters long with its pair at 26, and 26 + 2 = 28 passes; two requests in one text do
    // not.
    if (crlf + 2 != request + len) {
        TAVIK_WARN("Command request contains embedded termination characters, discarding.");
        return -1;
    }
    // One byte of the slot is left for the terminating zero, which is copied along.
    if (len > TAVIK_MESSAGE_SIZE - 1) {
        TAVIK_WARN("Command request longer than %d characters, discarding.", TAVIK_MESSAGE_SIZE - 1);
        return -1;
    }
    int32_t id = 0;
    if (!requestId(request, len - 2, &id)) {
        TAVIK_WARN("Command request has no whole-number id, discarding.");
        return -1;
    }
    tavik_control_port* c = &ctx->control;
    int result = 0;
    uv_mutex_lock(&c->ring_lock);
    tavik_packet_queue& q = c->port.queue;
    if (!c->ring_active) {
        result = -1;
    } else if (q.stored >= TAVIK_COMMAND_SLOTS) {
        result = -2;
    } else {
        // The next free slot follows the stored ones and wraps around: in a ring of 8 with head 6
        // and 3 stored, (6 + 3) % 8 gives slot 1.
        uint64_t slot = (q.head + q.stored) % TAVIK_COMMAND_SLOTS;
        memcpy(q.slots[slot], request, len + 1);
        c->handlers[slot] = handler;
        c->user_data[slot] = user_data;
        c->request_ids[slot] = id;
        q.stored++;
    }
    uv_mutex_unlock(&c->ring_lock);
    // Outcomes are logged after the unlock, to keep logging out of the locked section. The -2 only
    // tells a full ring from an inactive one and reaches the caller as -1.
    if (result == -1) {
        TAVIK_WARN("Control port is not connected, discarding command.");
    } else if (result == -2) {
        TAVIK_WARN("Command buffer is full, discarding.");
        result = -1;
    }
    return result;
}

// ---- Role authorisation ------------------------------------------------------------------------

int tavik_authorize_role(tavik_context* ctx, int role, const char* key_folder) {
    if (ctx == nullptr) {
        return -1;
    }
    tavik_port* port = &ctx->control.port;
    if (!port->connected && !(tavik_port_flags(port) & PORT_CONNECT_REQUESTED)) {
        return -1;
    }
    const RoleEntry* entry = findRole(role);
    if (entry == nullptr) {
        TAVIK_ERROR("Unrecognized role identifier: '%d'. No roles authorized.", role);
        return -1;
    }
    // Only the session id of the connection now open may be encrypted.
    bool ended = false;
    auto sessionReady = [ctx, port, &ended]() {
        uv_mutex_lock(&ctx->session_lock);
        bool ready = ctx->session_ready;
        uv_mutex_unlock(&ctx->session_lock);
        // Ends the wait early when the connection is gone and no new one is asked for. The flag is
        // captured by reference so the code below can tell this from a session that is ready.
        ended = !ready && !port->connected && !(tavik_port_flags(port) & PORT_CONNECT_REQUESTED);
        return ready || ended;
    };
    if (!pollUntil(sessionReady)) {
        TAVIK_ERROR("Timed out waiting for connection session to initialize, no roles authorized.");
        return -1;
    }
    if (ended) {
        TAVIK_ERROR("%s: Control connection ended before its session was set up, no roles authorized.",
                    ctx->name);
        return -1;
    }
    char path[1024];
    int n = snprintf(path, sizeof path, "%s/%s", key_folder != nullptr ? key_folder : "", entry->keyFile);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        TAVIK_ERROR("Key path for the %s role is longer than %d characters, no roles authorized.",
                    entry->name, static_cast<int>(sizeof path - 1));
        return -1;
    }

    authorize_role_params_t params{};
    tavik_copy_string(params.role, entry->name, sizeof params.role);
    TAVIK_DEBUG("%s: Authorizing %s role", ctx->name, entry->name);
    // Id, readiness and generation are read under one lock so that they describe the same session,
    // which may have changed since the wait ended.
    uv_mutex_lock(&ctx->session_lock);
    tavik_copy_string(params.uuid, ctx->session_id, sizeof params.uuid);
    bool ready = ctx->session_ready;
    uint64_t generation = ctx->session_generation;
    uv_mutex_unlock(&ctx->session_lock);
    if (!ready || params.uuid[0] == '\0') {
        TAVIK_ERROR("%s: No session id from the radar, no roles authorized.", ctx->name);
        return -1;
    }

    int result = -1;
    if (tavik_encrypt_session_id(params.key, sizeof params.key, path, params.uuid) == 0) {
        // The encryption ran without the lock. If the connection was replaced meanwhile, the key
        // belongs to the old session id and must not be sent.
        uv_mutex_lock(&ctx->session_lock);
        bool sameSession = ctx->session_ready && ctx->session_generation == generation;
        uv_mutex_unlock(&ctx->session_lock);
        if (!sameSession) {
            TAVIK_ERROR("%s: Connection session changed while authorizing, no roles authorized.", ctx->name);
        } else {
            // Set before queueing: the reply is handled on the loop thread and could otherwise
            // clear the bit before it was set, leaving the wait below to time out.
            ctx->pending_roles |= static_cast<uint8_t>(role);
            // The role travels by value inside the pointer, so a reply that comes after this call
            // has returned refers to no local variable.
            if (tavik_queue_authorize_role(ctx, role, &params, tavik_on_role_authorized,
                                           reinterpret_cast<void*>(static_cast<intptr_t>(role))) != 0) {
                // Nothing was queued, so no reply will clear the bit.
                ctx->pending_roles &= static_cast<uint8_t>(~role);
            } else if (!pollUntil([ctx, role]() { return (ctx->pending_roles.load() & role) == 0; })) {
                TAVIK_ERROR("Timed out waiting for 'authorize_role' command");
            } else {
                // A cleared pending bit means only that the request was answered or the session
                // forgotten; the authorised bit tells whether the role was granted.
                result = (ctx->authorized_roles.load() & role) ? 0 : -1;
            }
        }
    }
    // A plain memset just before the return could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(&params, sizeof params);
    return result;
}

} // extern "C"

void tavik_on_role_authorized(tavik_context* ctx, int status, const char* reply, void* user_data) {
    const int role = static_cast<int>(reinterpret_cast<intptr_t>(user_data));
    tavik_reply parsed;
    tavik_reply_open(&parsed, status, reply, nullptr);
    tavik_reply_close(&parsed);
    // The transport already matched the reply to this request; the id check keeps a grant tied to
    // the very request that asked for it.
    tavik_port* port = &ctx->control.port;
    if (parsed.status != TAVIK_STATUS_OK) {
        TAVIK_ERROR("%s: control port (tcp://%s:%d) 'authorize_role' failed with %s", ctx->name, ctx->host,
                    port->port, tavik_status_name(parsed.status));
    } else if (parsed.id != role) {
        TAVIK_ERROR(
            "%s: control port (tcp://%s:%d) 'authorize_role' reply id %d does not name the role %d asked "
            "for, not granted",
            ctx->name, ctx->host, port->port, parsed.id, role);
    } else {
        // The grant is recorded before the pending bit is cleared. In the reverse order the
        // waiting tavik_authorize_role could see the request finished, find no role and report a
        // failure.
        ctx->authorized_roles |= static_cast<uint8_t>(role);
    }
    // Reached on failure as well, so the waiting caller does not have to run into its timeout.
    ctx->pending_roles &= static_cast<uint8_t>(~role);
}
