#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Chunk.h"
#include "arlink/filename_manager.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace arlink {

// Records the packets of one kind as numbered chunk files. A full chunk is written by a writer
// thread of its own, so a slow disk never holds up reception; the save thread reaps the writers
// in the order they were started. A failed write loses that chunk only: it is counted, reported
// on standard error, and recording goes on with the next chunk.
class ARLINK_API KELDAK_Data_Saver {
public:
    KELDAK_Data_Saver(std::uint64_t chunkCapacity, const std::filesystem::path& folder,
                      const std::string& prefix);
    // Writes the pending chunk and returns only after every write has finished.
    ~KELDAK_Data_Saver();
    KELDAK_Data_Saver(const KELDAK_Data_Saver&) = delete;
    KELDAK_Data_Saver& operator=(const KELDAK_Data_Saver&) = delete;

    void push(const KELDAK_Data& packet);
    void save();
    void update_directory(const std::filesystem::path& folder);
    void set_chunk(bool chunking);
    bool get_chunk() const;
    // Chunk writes that failed since construction, and the text of the latest failure.
    std::uint64_t get_failed_writes() const { return m_failedWrites.load(); }
    std::string get_last_error() const;

private:
    void save_manager();
    void writeChunk(std::unique_ptr<KELDAK_Chunk> chunk, const std::filesystem::path& file);
    void recordFailure(const std::filesystem::path& file, const char* reason);

    filename_manager m_names;
    std::unique_ptr<KELDAK_Chunk> m_chunk;
    const std::uint64_t m_capacity;
    bool m_chunking = true;
    mutable std::recursive_mutex m_saveLock;

    std::deque<std::future<void>> m_pending;
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    bool m_stop = false;

    std::atomic<std::uint64_t> m_failedWrites{0};
    mutable std::mutex m_errorLock;
    std::string m_lastError;
    std::thread m_thread;
};

} // namespace arlink
