/*
 * Tells the base Playback how a recorded kind looks in a Brenvo recording: file prefix, record
 * tag, largest packet and place of the time stamp. setTag() and filePrefix() look the kind up in
 * one table. readTimestamp() uses the offset setTag() stored, so setTag() must run first.
 */
#include "models/playback/PlaybackBrenvo.h"

#include <tavik.h>

#include <QtGlobal>

namespace kelda {

namespace {

struct KindRow {
    const char* prefix;
    const char* tag;
    uint32_t tsOffset;
    uint32_t maxSize;
};

// By data kind index; the platform records no range-velocity maps.
const KindRow ROWS[PLAYBACK_KINDS] = {
    {"status_", "<status>", 152, sizeof(status_packet_t)},
    {"tracks_", "<tracks>", 184, sizeof(track_packet_t)},
    {"measurements_", "<measur>", 16, sizeof(measurement_packet_t)},
    {"detections_", "<detect>", 32, sizeof(detection_packet_t)},
    {"kinematics_", "<kinems>", 24, sizeof(kinematics_packet_t)},
    {nullptr, nullptr, 0, 0},
};

const KindRow* rowOf(int type) {
    // The range test guards the lookup; a null tag marks a kind without recordings. Both cases
    // give null.
    return type >= 0 && type < PLAYBACK_KINDS && ROWS[type].tag != nullptr ? &ROWS[type] : nullptr;
}

constexpr int64_t NS_PER_MS = 1000000;

} // namespace

PlaybackBrenvo::PlaybackBrenvo(int type, const QString& folder) : Playback(type) {
    // Called from this body because virtual calls made during the base constructor would not reach
    // the overrides here.
    construct(folder, QString());
}

void PlaybackBrenvo::setTag() {
    const KindRow* row = rowOf(m_type);
    Q_ASSERT_X(row, "PlaybackBrenvo::setTag", "a kind the platform does not record");
    if (!row) {
        return;
    }
    m_tag = QByteArray(row->tag);
    m_tagLen = static_cast<uint32_t>(m_tag.size());
    m_tsOffset = row->tsOffset;
    m_maxSize = row->maxSize;
}

QString PlaybackBrenvo::filePrefix() const {
    const KindRow* row = rowOf(m_type);
    return row ? QString::fromLatin1(row->prefix) : QString();
}

bool PlaybackBrenvo::readTimestamp(const uint8_t* header, Timestamp& ts) const {
    const uint64_t raw = static_cast<uint64_t>(readU32(header + m_tsOffset)) |
                         static_cast<uint64_t>(readU32(header + m_tsOffset + 4)) << 32;
    // The division drops the part below a millisecond: 1999999 ns gives 1 ms.
    const int64_t ms = static_cast<int64_t>(raw) / NS_PER_MS;
    if (ms < 0) {
        return false;
    }
    ts = Timestamp(ms);
    return true;
}

} // namespace kelda
