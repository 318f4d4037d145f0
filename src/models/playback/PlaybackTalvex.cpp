/*
 * Supplies what sets one data kind's files apart in such a recording: one table row per kind gives
 * the subfolder, file prefix, record tag, timestamp position and size limit. The other functions
 * look their row up through rowOf(), so an index out of range or a kind without a row ends as null
 * there and as an empty string for callers.
 */
#include "models/playback/PlaybackTalvex.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/rvmap_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>

#include <QtGlobal>

namespace kelda {

namespace {

struct KindRow {
    const char* subfolder;
    const char* prefix;
    const char* tag;
    uint32_t tsOffset;
    uint32_t maxSize;
};

// By data kind index; the family records no kinematics.
const KindRow ROWS[PLAYBACK_KINDS] = {
    {"status_logs", "systat_", "<syststatus>", 68, sizeof(arlink::status_packet)},
    {"tracks", "track_", "<tracktrack>", 20, sizeof(arlink::track_packet_extended)},
    {"measurements", "meas_", "<measurements23>", 24, sizeof(arlink::meas_packet)},
    {"detections", "detection_", "<detections>", 32, sizeof(arlink::detection_packet)},
    {nullptr, nullptr, nullptr, 0, 0},
    {"rvmaps", "rvmap_", "<rangevelocitym>", 28, sizeof(arlink::rvmap_packet)},
};

// The range test must come first, since it keeps ROWS from being read outside its bounds; the null
// tag then rules out the empty row at index 4.
const KindRow* rowOf(int type) {
    return type >= 0 && type < PLAYBACK_KINDS && ROWS[type].tag != nullptr ? &ROWS[type] : nullptr;
}

} // namespace

// Runs construct() here and not in the base constructor, because virtual calls reach this class's
// overrides only once the base part is complete.
PlaybackTalvex::PlaybackTalvex(int type, const QString& folder) : Playback(type) {
    construct(folder, subfolder(type));
}

QString PlaybackTalvex::subfolder(int type) {
    const KindRow* row = rowOf(type);
    return row ? QString::fromLatin1(row->subfolder) : QString();
}

void PlaybackTalvex::setTag() {
    const KindRow* row = rowOf(m_type);
    Q_ASSERT_X(row, "PlaybackTalvex::setTag", "a kind the family does not record");
    // Release builds may compile the assertion out, so this test still keeps a null row from being
    // dereferenced.
    if (!row) {
        return;
    }
    m_tag = QByteArray(row->tag);
    m_tagLen = static_cast<uint32_t>(m_tag.size());
    m_tsOffset = row->tsOffset;
    m_maxSize = row->maxSize;
}

QString PlaybackTalvex::filePrefix() const {
    const KindRow* row = rowOf(m_type);
    return row ? QString::fromLatin1(row->prefix) : QString();
}

// The day number comes first and the milliseconds four bytes later, so a track record (offset 20)
// is read at bytes 20 and 24 and its header must hold at least 28 bytes.
bool PlaybackTalvex::readTimestamp(const uint8_t* header, Timestamp& ts) const {
    ts = Timestamp(readU32(header + m_tsOffset), readU32(header + m_tsOffset + 4));
    return true;
}

} // namespace kelda
