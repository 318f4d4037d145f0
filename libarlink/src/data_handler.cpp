/*
 * Joins the buffer, saver and collector for one kind of data. The collector's thread pushes
 * packets into the shared buffer and, while saving is on, into the saver; callers pop from the
 * buffer, and the other calls are handed to whichever part owns the setting.
 */
#include "arlink/data_handler.h"

namespace arlink {

// The collector must come last: its constructor starts the thread that uses the buffer and the
// saver.
data_handler::data_handler(const std::string& ip, std::uint16_t port, const std::string& tag,
                           std::uint32_t maxPacket, std::uint64_t bufferCapacity, std::uint64_t chunkCapacity,
                           const std::filesystem::path& folder, const std::string& prefix)
    : m_buffer(std::make_shared<KELDAK_Data_Buffer>(bufferCapacity)),
      m_saver(std::make_shared<KELDAK_Data_Saver>(chunkCapacity, folder, prefix)),
      m_collector(std::make_unique<data_collector>(ip, port, tag, maxPacket, m_buffer, m_saver)) {}

data_handler::~data_handler() {
    // Its destructor switches collection off and joins the thread.
    m_collector.reset();
}

KELDAK_Data data_handler::get_data() {
    return m_buffer->pop();
}
std::uint64_t data_handler::get_n_buffered() const {
    return m_buffer->size();
}
void data_handler::flush_buffer() {
    m_buffer->flush();
}
void data_handler::set_buffer_capacity(std::uint64_t capacity) {
    m_buffer->set_capacity(capacity);
}
std::uint64_t data_handler::get_buffer_capacity() const {
    return m_buffer->get_capacity();
}
// Switching on connects the data socket and can throw; switching off flushes the buffer and
// disconnects.
void data_handler::set_collect(bool collect) {
    m_collector->set_collect(collect);
}
bool data_handler::get_collect() const {
    return m_collector->get_collect();
}
// Switching off also makes the saver save.
void data_handler::set_save(bool save) {
    m_collector->set_save(save);
}
bool data_handler::get_save() const {
    return m_collector->get_save();
}
void data_handler::set_chunk(bool chunking) {
    m_collector->set_chunk(chunking);
}
bool data_handler::get_chunk() const {
    return m_collector->get_chunk();
}
void data_handler::force_save() {
    m_saver->save();
}
void data_handler::update_output_directory(const std::filesystem::path& folder) {
    m_saver->update_directory(folder);
}
void data_handler::set_connect_timeout(std::int32_t milliseconds) {
    m_collector->set_connect_timeout(milliseconds);
}

std::uint64_t data_handler::get_failed_writes() const {
    return m_saver->get_failed_writes();
}

} // namespace arlink
