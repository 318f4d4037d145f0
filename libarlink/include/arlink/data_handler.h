#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/KELDAK_Data_Buffer.h"
#include "arlink/KELDAK_Data_Saver.h"
#include "arlink/data_collector.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace arlink {

// One data kind of a connected radar: its receive thread, its packet buffer and its recorder.
class ARLINK_API data_handler {
public:
    data_handler(const std::string& ip, std::uint16_t port, const std::string& tag, std::uint32_t maxPacket,
                 std::uint64_t bufferCapacity, std::uint64_t chunkCapacity,
                 const std::filesystem::path& folder, const std::string& prefix);
    // Ends the receive thread first, then lets the recorder write what it holds.
    ~data_handler();
    data_handler(const data_handler&) = delete;
    data_handler& operator=(const data_handler&) = delete;

    // The oldest packet; throws when the buffer is empty.
    KELDAK_Data get_data();
    std::uint64_t get_n_buffered() const;
    void flush_buffer();
    void set_buffer_capacity(std::uint64_t capacity);
    std::uint64_t get_buffer_capacity() const;

    void set_collect(bool collect);
    bool get_collect() const;
    // How long switching collection on may wait for the connection; 0 or less: no limit of its own.
    void set_connect_timeout(std::int32_t milliseconds);
    void set_save(bool save);
    bool get_save() const;
    void set_chunk(bool chunking);
    bool get_chunk() const;
    void force_save();
    void update_output_directory(const std::filesystem::path& folder);
    // Chunk files of this kind that could not be written.
    std::uint64_t get_failed_writes() const;

private:
    std::shared_ptr<KELDAK_Data_Buffer> m_buffer;
    std::shared_ptr<KELDAK_Data_Saver> m_saver;
    std::unique_ptr<data_collector> m_collector;
};

} // namespace arlink
