/*
 * Collects packets into chunks and writes them to files in the background, so that the pushing
 * thread does not wait for the disk. A chunk that is due is swapped for an empty one and given to
 * its own asynchronous writer, whose future joins m_pending; the manager thread awaits these
 * futures oldest first and removes them. m_saveLock guards the chunk being filled and m_queueLock
 * the pending writers. Where both are needed, m_saveLock is taken first.
 */
#include "arlink/KELDAK_Data_Saver.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace arlink {

// The manager thread starts right here and uses the queue, its lock and m_stop at once, so those
// members must be declared before m_thread.
KELDAK_Data_Saver::KELDAK_Data_Saver(std::uint64_t chunkCapacity, const std::filesystem::path& folder,
                                     const std::string& prefix)
    : m_names(folder, prefix, "bin"), m_chunk(std::make_unique<KELDAK_Chunk>(chunkCapacity)),
      m_capacity(chunkCapacity), m_thread(&KELDAK_Data_Saver::save_manager, this) {}

KELDAK_Data_Saver::~KELDAK_Data_Saver() {
    try {
        // Hands over the last, partly filled chunk while the manager still runs. The manager
        // leaves only when the queue is empty, so the join also waits for writes still under way.
        save();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "KELDAK_Data_Saver: pending chunk lost: %s\n", e.what());
    }
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Set under the queue lock, so the manager cannot miss it between testing its condition
        // and going to sleep.
        m_stop = true;
    }
    m_queueWake.notify_all();
    m_thread.join();
}

void KELDAK_Data_Saver::push(const KELDAK_Data& packet) {
    // Recursive, because save takes the same lock again.
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    // A chunk may fill up exactly; the packet that would overfill it starts the next one.
    if (m_chunk->size() + packet.size() > m_capacity) {
        save();
    }
    m_chunk->add(packet);
    if (!m_chunking) {
        save();
    }
}

void KELDAK_Data_Saver::save() {
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    if (m_chunk->empty()) {
        return;
    }
    // The new chunk is allocated before the swap, so if that fails the old one stays in place with
    // its packets.
    auto full = std::exchange(m_chunk, std::make_unique<KELDAK_Chunk>(m_capacity));
    {
        std::lock_guard<std::mutex> queue(m_queueLock);
        const std::filesystem::path file = m_names.get_filename();
        try {
            // The future has to be kept: the destructor of a future from std::async waits for its
            // task, so dropping it would make this call wait for the disk.
            m_pending.push_back(
                std::async(std::launch::async, [this, chunk = std::move(full), file]() mutable {
                    writeChunk(std::move(chunk), file);
                }));
        } catch (const std::exception& e) {
            // No writer thread to be had: the chunk is lost like a failed write, reception goes on.
            recordFailure(file, e.what());
        }
    }
    m_queueWake.notify_all();
}

void KELDAK_Data_Saver::update_directory(const std::filesystem::path& folder) {
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    // Packets gathered so far still belong to the old folder, so their file name is drawn before
    // the folder changes.
    save();
    m_names.update_output_directory(folder);
}

void KELDAK_Data_Saver::set_chunk(bool chunking) {
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    // Turning chunking off writes nothing by itself; packets already gathered go out with the next
    // push or save.
    m_chunking = chunking;
}

bool KELDAK_Data_Saver::get_chunk() const {
    std::lock_guard<std::recursive_mutex> lock(m_saveLock);
    return m_chunking;
}

std::string KELDAK_Data_Saver::get_last_error() const {
    std::lock_guard<std::mutex> lock(m_errorLock);
    return m_lastError;
}

void KELDAK_Data_Saver::writeChunk(std::unique_ptr<KELDAK_Chunk> chunk, const std::filesystem::path& file) {
    // Failures end here as a record, since the future's result reaches only the manager thread.
    try {
        save_chunk(std::move(chunk), file);
    } catch (const std::exception& e) {
        recordFailure(file, e.what());
    }
}

void KELDAK_Data_Saver::recordFailure(const std::filesystem::path& file, const char* reason) {
    const std::string text = file.string() + ": " + reason;
    {
        std::lock_guard<std::mutex> lock(m_errorLock);
        // Keeps only the latest failure; m_failedWrites counts them all.
        m_lastError = text;
    }
    m_failedWrites.fetch_add(1);
    std::fprintf(stderr, "KELDAK_Data_Saver: chunk lost: %s\n", text.c_str());
}

void KELDAK_Data_Saver::save_manager() {
    for (;;) {
        std::future<void>* oldest = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueWake.wait(lock, [this] { return !m_pending.empty() || m_stop; });
            // Reached with an empty queue only after a stop, so pending writers are awaited before
            // the thread ends.
            if (m_pending.empty()) {
                return;
            }
            // Appending to a deque keeps references to its elements valid, so the oldest writer
            // can be awaited without holding the queue lock that new chunks need.
            oldest = &m_pending.front();
        }
        try {
            oldest->get();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "KELDAK_Data_Saver: writer failed: %s\n", e.what());
        }
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Removed only after get has returned, so destroying the future does not wait while the
        // queue lock is held. Only this thread removes entries, which keeps the pointer above
        // valid.
        m_pending.pop_front();
    }
}

} // namespace arlink
