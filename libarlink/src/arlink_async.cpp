#include "arlink/arlink_async.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

namespace arlink {

namespace {

constexpr std::int32_t commandReplyTimeout = 500;
constexpr std::int32_t commandSendTimeout = 250;

// A callback that throws must not take the command thread, and with it the process, down; nobody
// but standard error can be told.
template <typename Callback, typename... Args> void runCallback(const Callback& callback, Args&&... args) {
    try {
        callback(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "arlink_async: callback failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "arlink_async: callback failed\n");
    }
}

} // namespace

arlink_async::arlink_async() = default;

arlink_async::~arlink_async() {
    if (onCommandThread()) {
        abandonFromCallback();
        return;
    }
    try {
        close_command_thread();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "arlink_async: %s\n", error.what());
    }
}

std::int32_t arlink_async::get_state() const {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_state;
}

bool arlink_async::onCommandThread() const {
    return m_threadId.load() == std::this_thread::get_id();
}

std::uint64_t arlink_async::connect_async(const std::string& ip, std::uint16_t port,
                                          const std::string& folder, connect_callback callback,
                                          const std::string& serial, std::int32_t timeout) {
    // From its own callback the thread would have to join itself.
    if (!callback || onCommandThread()) {
        return 0;
    }
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state != DISCONNECTED) {
            return 0;
        }
        m_state = CONNECTING;
        generation = ++m_generation;
    }
    try {
        if (!m_threadJoined) {
            // The last thread has ended or is returning from its last callback.
            m_thread.join();
            m_threadJoined = true;
            m_threadId.store(std::thread::id());
        }
        // Under the state lock: a callback that destroys the client lets go of the thread object,
        // which must be in place by then.
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_thread = std::thread(&arlink_async::command_thread, this, ip, port, folder, std::move(callback),
                               serial, timeout, generation);
        m_threadJoined = false;
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state = DISCONNECTED;
        throw;
    }
    return generation;
}

std::uint64_t arlink_async::send_command_async(const std::string& command, command_callback callback) {
    if (!callback || get_state() != CONNECTED) {
        return 0;
    }
    // Refused here, not on the command thread: there its failure would end the whole session.
    if (!m_interface.check_command_line(command)) {
        return 0;
    }
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state != CONNECTED) {
            return 0;
        }
        m_state = BUSY;
        m_commandPending = true;
        generation = ++m_generation;
        std::lock_guard<std::mutex> commandLock(m_commandLock);
        m_command = command;
        m_callback = std::move(callback);
        m_commandGeneration = generation;
    }
    m_wake.notify_all();
    return generation;
}

void arlink_async::command_thread(std::string ip, std::uint16_t port, std::string folder,
                                  connect_callback callback, std::string serial, std::int32_t timeout,
                                  std::uint64_t generation) {
    m_threadId.store(std::this_thread::get_id());
    // Set by the destructor when a callback destroys this client: from then on the thread touches
    // nothing of it and ends as soon as the callback returns.
    bool abandoned = false;
    m_abandoned = &abandoned;
    bool connected = false;
    try {
        if (serial.empty()) {
            m_interface.connect(ip, port, folder, timeout);
        } else {
            m_interface.connect(ip, port, folder, serial, timeout);
        }
        kelda_interface& channel = m_interface.getCommandInterface();
        channel.setReceiveTimeout(commandReplyTimeout);
        channel.setSendTimeout(commandSendTimeout);
        connected = true;
    } catch (const std::exception&) {
        // Reported through the callback; the interface has logged what it could.
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state = connected ? CONNECTED : DISCONNECTED;
    }
    runCallback(callback, connected, generation);
    if (abandoned || !connected) {
        return;
    }

    for (;;) {
        std::string command;
        command_callback done;
        std::uint64_t commandGeneration = 0;
        {
            std::unique_lock<std::mutex> lock(m_stateLock);
            // A command handed in before the stop is still run; the stop makes it fail quickly.
            m_wake.wait(lock, [this] { return m_commandPending || m_stopRequested; });
            if (!m_commandPending) {
                return;
            }
            std::lock_guard<std::mutex> commandLock(m_commandLock);
            m_commandPending = false;
            m_state = BUSY;
            command = std::move(m_command);
            done = std::move(m_callback);
            commandGeneration = m_commandGeneration;
        }

        bool sent = false;
        std::pair<kelda_command_status_t, std::string> result{KELDA_OTHER, std::string()};
        try {
            result = m_interface.send_command(command);
            sent = true;
        } catch (const std::exception&) {
            // The command failed; its callback says so.
        }
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_state = sent ? CONNECTED : DISCONNECTED;
        }
        if (sent) {
            runCallback(done, true, result.second, result.first, commandGeneration);
        } else {
            runCallback(done, false, std::string(), KELDA_OTHER, commandGeneration);
            return;
        }
        if (abandoned) {
            return;
        }
    }
}

void arlink_async::close_command_thread() {
    if (onCommandThread()) {
        // The thread would wait for its own end.
        throw std::runtime_error("close_command_thread: Not allowed from a callback");
    }
    bool running = false;
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        if (m_state != DISCONNECTED) {
            running = true;
            m_stopRequested = true;
            // Cancel rather than a plain shutdown: a connect whose socket is not in place yet fails too.
            m_interface.getCommandInterface().Cancel();
        } else {
            m_commandPending = false;
            m_stopRequested = false;
        }
        // Joined without the state lock: a thread returning from its last callback may still ask
        // for the state (a refused send from a failure callback).
        if (!m_threadJoined) {
            ending = std::move(m_thread);
            m_threadJoined = true;
        }
    }
    m_wake.notify_all();
    if (ending.joinable()) {
        ending.join();
        m_threadId.store(std::thread::id());
    }
    if (running) {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state = DISCONNECTED;
        m_commandPending = false;
        m_stopRequested = false;
        m_interface.getCommandInterface().ClearCancel();
    }
}

void arlink_async::abandonFromCallback() {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_stopRequested = true;
    m_state = DISCONNECTED;
    *m_abandoned = true;
    if (!m_threadJoined) {
        m_thread.detach();
        m_threadJoined = true;
    }
}

void arlink_async::disconnect() {
    if (onCommandThread()) {
        throw std::runtime_error("disconnect: Not allowed from a callback");
    }
    close_command_thread();
    m_interface.disconnect();
}

} // namespace arlink
