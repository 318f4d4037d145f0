#pragma once

#include <cstdint>
#include <functional>

namespace kelda {

// Reader numbers of one packet buffer run from 0 to MAX_READER - 1.
constexpr uint32_t MAX_READER = 10;

// The side of a packet buffer that the views see: they read with the number they were given at registration.
template <typename T> class IPktReader {
public:
    // Returns false to stop reading; the packet it was given counts as read either way.
    using ReadCallback = std::function<bool(const T&)>;

    // Hands the reader's unread packets to `callback`, oldest first, until the reader has caught up with
    // the writer or the callback asks to stop. The callback runs under the buffer's lock, one packet at a
    // time: keep it short and never call into the same buffer from it. A number that was never handed out
    // reads nothing.
    virtual void read(uint32_t id, const ReadCallback& callback) = 0;

protected:
    // Buffers live inside their owners and are never deleted through this interface.
    ~IPktReader() = default;
};

} // namespace kelda
