// Recordings are outside input: a recording folder of either family is built from the input (the data
// files of one kind, their numbers and bytes), opened as the playback manager opens it, its first and
// last time looked up, read to the end, and then sought to a few positions and read on from each.
// Every record handed over must be a whole one of the kind that fits the ring slot, records come only
// when due, and every read comes to an end.
//
// Input layout: see RecordingInput.h.

#include "RecordingInput.h"
#include "common/FuzzFolder.h"

#include "models/playback/PlaybackBrenvo.h"
#include "models/playback/PlaybackTalvex.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/rvmap_packet.h>
#include <arlink/status_packet.h>
#include <arlink/track_packet.h>
#include <tavik.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using kelda_fuzz::check;

namespace {

// The readers' file names, for writing the files where they look.
struct TalvexFiles : kelda::PlaybackTalvex {
    using PlaybackTalvex::filePrefix;
    using PlaybackTalvex::PlaybackTalvex;
};
struct BrenvoFiles : kelda::PlaybackBrenvo {
    using PlaybackBrenvo::filePrefix;
    using PlaybackBrenvo::PlaybackBrenvo;
};

// The ring slot the playback manager reads a kind into: the size of its packet type.
uint32_t slotSize(bool brenvo, int kind) {
    if (brenvo) {
        const uint32_t sizes[] = {sizeof(status_packet_t), sizeof(track_packet_t),
                                  sizeof(measurement_packet_t), sizeof(detection_packet_t),
                                  sizeof(kinematics_packet_t)};
        return sizes[kind];
    }
    const uint32_t sizes[] = {sizeof(arlink::status_packet),
                              sizeof(arlink::track_packet_extended),
                              sizeof(arlink::meas_packet),
                              sizeof(arlink::detection_packet),
                              0,
                              sizeof(arlink::rvmap_packet)};
    return sizes[kind];
}

const char* tagOf(bool brenvo, int kind) {
    const char* const talvex[] = {"<syststatus>",    "<tracktrack>", "<measurements23>", "<detections>", "",
                                  "<rangevelocitym>"};
    const char* const orvel[] = {"<status>", "<tracks>", "<measur>", "<detect>", "<kinems>"};
    return brenvo ? orvel[kind] : talvex[kind];
}

QString recordingFolder() {
    return kelda_fuzz::privateRoot() + QStringLiteral("/recording");
}

void writeFiles(const kelda_fuzz::RecordingInput& input) {
    QDir(recordingFolder()).removeRecursively();
    QString folder = recordingFolder();
    QString prefix;
    if (input.brenvo) {
        prefix = BrenvoFiles(input.kind, folder).filePrefix();
    } else {
        prefix = TalvexFiles(input.kind, folder).filePrefix();
        folder += QLatin1Char('/') + kelda::PlaybackTalvex::subfolder(input.kind);
    }
    check(QDir().mkpath(folder));
    for (const kelda_fuzz::RecordedFile& file : input.files) {
        QFile out(folder + QLatin1Char('/') + prefix + QString::number(file.number) + QStringLiteral(".bin"));
        check(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(out.write(file.bytes.data(), qint64(file.bytes.size())) == qint64(file.bytes.size()));
    }
}

class Reading {
public:
    Reading(const kelda_fuzz::RecordingInput& input, size_t totalBytes)
        : m_slot(slotSize(input.brenvo, input.kind)), m_tag(tagOf(input.brenvo, input.kind)),
          // Each record is at least its tag and size field long, and each file may end the kind once.
          m_maxReads(totalBytes / (m_tag.size() + 4) + input.files.size() + 2) {}

    // Reads what is due at `limit` until the reader has nothing due or reaches the end.
    void drain(kelda::Playback& reader, const kelda::Timestamp& limit) {
        static std::vector<uint8_t> buf;
        buf.assign(m_slot, 0xa5);
        for (size_t reads = 0;; ++reads) {
            check(reads <= m_maxReads);
            uint32_t pktSize = 0;
            bool end = false;
            if (!reader.readPkt(limit, buf.data(), m_slot, pktSize, end)) {
                return;
            }
            if (pktSize != 0) {
                check(pktSize <= m_slot && pktSize >= m_tag.size() + 4);
                check(std::memcmp(buf.data(), m_tag.data(), m_tag.size()) == 0);
                check(uint32_t(buf[m_tag.size()] | buf[m_tag.size() + 1] << 8 | buf[m_tag.size() + 2] << 16 |
                               uint32_t(buf[m_tag.size() + 3]) << 24) == pktSize);
                check(reader.getLastTimestamp() <= limit);
                // Nothing of an earlier, longer record stays behind a shorter one.
                check(pktSize == m_slot || buf[m_slot - 1] == 0);
            }
            if (end || pktSize == 0) {
                return;
            }
        }
    }

private:
    uint32_t m_slot;
    std::string m_tag;
    size_t m_maxReads;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kelda_fuzz::RecordingInput input = kelda_fuzz::decodeRecording(data, size);
    if (size == 0) {
        return 0;
    }
    writeFiles(input);
    std::unique_ptr<kelda::Playback> reader;
    if (input.brenvo) {
        reader = std::make_unique<kelda::PlaybackBrenvo>(input.kind, recordingFolder());
    } else {
        reader = std::make_unique<kelda::PlaybackTalvex>(input.kind, recordingFolder());
    }
    check(reader->getNumFiles() <= input.files.size());
    if (!reader->openFirstFile()) {
        return 0;
    }
    Reading reading(input, size);
    kelda::Timestamp start;
    kelda::Timestamp end;
    const bool timed = reader->findStartTime(start) && reader->findEndTime(end);
    reading.drain(*reader, kelda::Timestamp::latest());
    if (!timed) {
        return 0;
    }
    const float span = float(end - start);
    const kelda::Timestamp middle = start + (end - start) / 2;
    // Where the manager seeks (inside the recording, with the percent it gives), and what a reader must
    // also bear: targets outside it and percents that are no place in it.
    const struct {
        kelda::Timestamp target;
        float percent;
    } seeks[] = {
        {start, 0.0f},     {middle, span > 0.0f ? float(middle - start) * 100.0f / span : 0.0f},
        {end, 100.0f},     {start - 1, -5.0f},
        {end + 1, 250.0f}, {middle, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& seek : seeks) {
        if (reader->seekPkt(seek.target, seek.percent)) {
            reading.drain(*reader, seek.target);
            reading.drain(*reader, kelda::Timestamp::latest());
        }
    }
    return 0;
}
