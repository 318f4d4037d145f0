/*
 * Turns a raw track packet into a header and a list of extended track records, whichever of the
 * two record sizes the packet carries. The constructor takes over the bytes, picks the layout and
 * corrects the header so that it matches the tracks kept. The other methods only read that state
 * and copy it out, as fixed-size records or as a vector of standard tracks.
 */
#include "arlink/KELDAK_Track.h"

#include "packet_copy.h"

#include <algorithm>
#include <cstring>

namespace arlink {

KELDAK_Track::KELDAK_Track(KELDAK_Data&& data) : m_data(std::move(data)) {
    detail::copyRecord(m_data, m_header);
    const std::uint64_t nTracks = m_header.nTracks;
    const std::uint64_t length = m_header.length;
    // Only bytes that the packet both announces and really holds are read.
    const std::uint64_t held = std::min<std::uint64_t>(length, m_data.size());
    // Clamped at zero, as the unsigned subtraction would wrap to a huge number for a packet
    // shorter than its header.
    const std::uint64_t space = held > track_header_size ? held - track_header_size : 0;

    // The flag alone is not enough: the length must also exceed what nTracks standard records
    // fill, so a length that exactly fits them is read as standard.
    m_extended = m_header.extendedRecords != 0 && track_header_size + sizeof(track_data) * nTracks < length;
    if (m_extended) {
        const std::uint64_t count =
            std::min<std::uint64_t>({nTracks, space / sizeof(track_data_extended), max_tracks});
        m_tracks.resize(static_cast<std::size_t>(count));
        if (count != 0) {
            std::memcpy(m_tracks.data(), m_data.data() + track_header_size,
                        static_cast<std::size_t>(count) * sizeof(track_data_extended));
        }
    } else {
        // The radar's standard records may be padded; the stride tells where each one begins.
        // A packet too short for its announced records yields none rather than overlapping reads.
        const std::uint64_t stride =
            nTracks == 0 || length < track_header_size ? 0 : (length - track_header_size) / nTracks;
        std::uint64_t count = 0;
        if (stride >= sizeof(track_data)) {
            // The last record needs only its own bytes, not a whole stride. With a space of 250, a
            // stride of 100 and 80-byte records, (250 - 80) / 100 + 1 gives 2; a third would end
            // at 280.
            const std::uint64_t fit =
                space < sizeof(track_data) ? 0 : (space - sizeof(track_data)) / stride + 1;
            count = std::min<std::uint64_t>({nTracks, fit, max_tracks});
        }
        m_tracks.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < m_tracks.size(); ++i) {
            // Zeroed first, since a standard record fills only the leading part of the extended
            // one.
            std::memset(&m_tracks[i], 0, sizeof(track_data_extended));
            std::memcpy(&m_tracks[i], m_data.data() + track_header_size + stride * i, sizeof(track_data));
        }
        m_header.length =
            static_cast<std::uint32_t>(track_header_size + sizeof(track_data) * m_tracks.size());
        writeLittleEndian32(m_data, offsetof(track_header, length), m_header.length);
    }
    // The header never announces more tracks than are held.
    if (m_tracks.size() != nTracks) {
        m_header.nTracks = static_cast<std::uint32_t>(m_tracks.size());
        writeLittleEndian32(m_data, offsetof(track_header, nTracks), m_header.nTracks);
    }
}

track_packet KELDAK_Track::pod() const {
    track_packet record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, &m_header, sizeof m_header);
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        std::memcpy(&record.tracks[i], &m_tracks[i], sizeof(track_data));
    }
    return record;
}

track_packet_extended KELDAK_Track::pod_extended() const {
    track_packet_extended record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, &m_header, sizeof m_header);
    if (!m_tracks.empty()) {
        std::memcpy(record.tracks, m_tracks.data(), m_tracks.size() * sizeof(track_data_extended));
    }
    return record;
}

std::vector<track_data> KELDAK_Track::standard_data() const {
    std::vector<track_data> tracks(m_tracks.size());
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        std::memcpy(&tracks[i], &m_tracks[i], sizeof(track_data));
    }
    return tracks;
}

} // namespace arlink
