#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelda::test {

// The records of one data kind (playback kind index) to write: their times in milliseconds since the
// epoch, the size of each record (0: the smallest record that carries its time stamp) and how many
// records go into one file (0: all into one).
struct KindRecords {
    int kind;
    std::vector<int64_t> timesMs;
    uint32_t size = 0;
    size_t perFile = 0;
};

// Times from `firstMs` on, every `stepMs`, `count` of them.
std::vector<int64_t> evenTimes(int64_t firstMs, int64_t stepMs, size_t count);

// One record as the radar sends it: tag, length, the time stamp at its kind's offset, a pattern of
// `seq` in every other byte.
QByteArray talvexRecord(int kind, int64_t timeMs, uint32_t size, uint32_t seq);
QByteArray brenvoRecord(int kind, int64_t timeMs, uint32_t size, uint32_t seq);

// A Talvex recording written by the radar data-interface library's chunked recorder into the kinds'
// subfolders of `folder`. False (with the reason) when a chunk could not be written.
bool writeTalvexRecording(const QString& folder, const std::vector<KindRecords>& kinds, QString* error);

// A Brenvo recording written by the tavik client library's recorder, fed from fake data ports on
// loopback. The library starts a new file per rotation period (at least a second); several files
// per kind are recorded as separate runs instead and numbered as the rotation numbers them.
bool writeBrenvoRecording(const QString& folder, const std::vector<KindRecords>& kinds, QString* error);

// The path of file `number` of a kind in a recording folder of the family.
QString talvexFile(const QString& folder, int kind, uint32_t number);
QString brenvoFile(const QString& folder, int kind, uint32_t number);

} // namespace kelda::test
