#pragma once

#include "arlink/arlink_export.h"
#include "arlink/arlink_interface.h"
#include "arlink/kelda_command_status.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace arlink {

// Connects a radar and runs its commands on a command thread of its own, so that the caller never
// waits. At most one command is pending or running; there is no queue.
//
// Every accepted request gets a generation number, handed back by the call and given to its
// callback, so a caller can tell the answer to an old request from that to the current one.
// Callbacks run on the command thread with no lock held. The client is back in its next state
// before a callback runs, so a command may be sent from a successful connect's or command's
// callback. From a callback, disconnect and close_command_thread throw (the thread cannot wait for
// its own end); destroying the client from a callback lets the thread end on its own, without
// touching the client again, once the callback returns.
class ARLINK_API arlink_async {
public:
    enum state_t : std::int32_t { DISCONNECTED = 0, CONNECTING = 1, CONNECTED = 2, BUSY = 3 };

    using connect_callback = std::function<void(bool success, std::uint64_t generation)>;
    using command_callback = std::function<void(bool success, const std::string& reply,
                                                kelda_command_status_t status, std::uint64_t generation)>;

    arlink_async();
    // Ends the command thread; the radar interface is not disconnected first.
    ~arlink_async();
    arlink_async(const arlink_async&) = delete;
    arlink_async& operator=(const arlink_async&) = delete;

    // Accepted only while disconnected; returns the request's generation, or 0 when refused.
    // An empty serial asks the radar for it; a given serial connects the data side only.
    std::uint64_t connect_async(const std::string& ip, std::uint16_t port, const std::string& folder,
                                connect_callback callback, const std::string& serial, std::int32_t timeout);
    // Accepted only while connected and idle; returns the command's generation, or 0 when refused.
    // A command holding CR or LF is refused at once, and the refusal logged.
    std::uint64_t send_command_async(const std::string& command, command_callback callback);

    // Ends the command thread (a command in progress fails and its callback runs first), then
    // disconnects the radar interface. Throws when called from a callback.
    void disconnect();
    // Ends the command thread and returns to DISCONNECTED; a connect under way is cut short.
    void close_command_thread();

    std::int32_t get_state() const;
    // True while a command thread may use the command channel; synchronous commands must wait.
    bool owns_command_channel() const { return get_state() != DISCONNECTED; }
    arlink_interface& getInterface() { return m_interface; }

private:
    void command_thread(std::string ip, std::uint16_t port, std::string folder, connect_callback callback,
                        std::string serial, std::int32_t timeout, std::uint64_t generation);
    bool onCommandThread() const;
    void abandonFromCallback();

    arlink_interface m_interface;

    mutable std::mutex m_stateLock; // before m_commandLock
    std::condition_variable m_wake;
    std::int32_t m_state = DISCONNECTED;
    bool m_commandPending = false;
    bool m_stopRequested = false;
    std::uint64_t m_generation = 0;

    std::mutex m_commandLock;
    std::string m_command;
    command_callback m_callback;
    std::uint64_t m_commandGeneration = 0;

    bool m_threadJoined = true;
    bool* m_abandoned = nullptr; // the running thread's own flag; used on that thread only
    std::atomic<std::thread::id> m_threadId{};
    std::thread m_thread;
};

} // namespace arlink
