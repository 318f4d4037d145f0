/*
 * Produces recordings for the playback tests by driving the two radar libraries' own recorders, so
 * that the files have the layout those libraries write. Each record is built from its kind, time
 * and pattern number, and both families split the records into files and number them by the same
 * helpers. The Talvex path pushes packets straight into a chunk saver. The Brenvo path sends them
 * through loopback ports to a recording library context, one run per file number, and moves the
 * files to their final names once the context is gone.
 */
#include "playback/RecordingWriter.h"

#include "FakeOrvelDataPort.h"
#include "common/WaitLimits.h"
#include "fake_packets.h"

#include <arlink/KELDAK_Data_Saver.h>
#include <arlink/kelda_data.h>
#include <tavik.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace kelda::test {

namespace {

struct TalvexKind {
    arlink::kelda_data_t libraryKind;
    // Where the time stamp starts in the packet: four bytes of days, then four bytes of
    // milliseconds within the day.
    uint32_t tsOffset;
};

// Any kind outside 0 to 3 falls to the default, which is how index 5 reaches the map kind.
TalvexKind talvexKind(int kind) {
    switch (kind) {
    case 0:
        return {arlink::KELDA_STATUS, 68};
    case 1:
        return {arlink::KELDA_TRACK, 20};
    case 2:
        return {arlink::KELDA_MEAS, 24};
    case 3:
        return {arlink::KELDA_DETECTION, 32};
    default:
        return {arlink::KELDA_RVMAP, 28};
    }
}

// The library's data-kind bit of a playback kind.
int tavikBit(int kind) {
    static const int bits[] = {TAVIK_STATUS, TAVIK_TRACKS, TAVIK_MEASUREMENTS, TAVIK_DETECTIONS,
                               TAVIK_KINEMATICS};
    // The kind indexes the table directly and must be 0 to 4; the Talvex index 5 has no entry
    // here.
    return bits[kind];
}

using SubscribeFn = int (*)(tavik_context*, int, int32_t, tavik_connect_callback,
                            tavik_packet_batch_callback);

// Must pair each kind with the same data as tavikBit: the fake port is made from the bit, the
// subscription to it from this function.
SubscribeFn subscribeFn(int kind) {
    switch (kind) {
    case 0:
        return tavik_subscribe_status;
    case 1:
        return tavik_subscribe_tracks;
    case 2:
        return tavik_subscribe_measurements;
    case 3:
        return tavik_subscribe_detections;
    default:
        return tavik_subscribe_kinematics;
    }
}

void ignoreConnect(tavik_context*, int) {}

using test_limits::WAIT_MS;

template <typename Pred> bool waitUntil(Pred pred, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so it is tried at least once, and a success
    // that comes during the last sleep still counts.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The records of a kind that go into each file.
std::vector<std::vector<size_t>> fileGroups(const KindRecords& records) {
    std::vector<std::vector<size_t>> groups;
    // Five records with perFile 2 give the groups {0, 1}, {2, 3} and {4}. Without records the
    // divisor can be 0, but then the loop body does not run and there are no groups.
    const size_t per = records.perFile == 0 ? records.timesMs.size() : records.perFile;
    for (size_t i = 0; i < records.timesMs.size(); ++i) {
        if (i % per == 0) {
            groups.emplace_back();
        }
        groups.back().push_back(i);
    }
    return groups;
}

// The pattern number of each record: counted through the kinds in the order given, so that both
// families number alike.
std::vector<uint32_t> seqBases(const std::vector<KindRecords>& kinds) {
    std::vector<uint32_t> bases;
    uint32_t next = 0;
    for (const KindRecords& records : kinds) {
        // Kinds with 3 and 2 records get the bases 0 and 3, so their records are numbered 0 to 2
        // and 3 to 4.
        bases.push_back(next);
        next += static_cast<uint32_t>(records.timesMs.size());
    }
    return bases;
}

uint32_t brenvoMinSize(int kind) {
    return static_cast<uint32_t>(fakeorvel::dataKind(tavikBit(kind)).timeOffset) + 8;
}

} // namespace

std::vector<int64_t> evenTimes(int64_t firstMs, int64_t stepMs, size_t count) {
    std::vector<int64_t> times;
    for (size_t i = 0; i < count; ++i) {
        times.push_back(firstMs + static_cast<int64_t>(i) * stepMs);
    }
    return times;
}

QByteArray talvexRecord(int kind, int64_t timeMs, uint32_t size, uint32_t seq) {
    const TalvexKind k = talvexKind(kind);
    const std::string tag = arlink::getTagDict().at(k.libraryKind);
    // The smallest packet must hold both the tag with its four-byte length and the eight-byte
    // stamp, whichever ends later. A nonzero size is taken as given, without this minimum.
    const uint32_t minSize = std::max<uint32_t>(static_cast<uint32_t>(tag.size()) + 4, k.tsOffset + 8);
    arlink_fake::bytes packet = arlink_fake::framed(tag, size == 0 ? minSize : size, seq);
    // The stamp goes in after framing, so that it replaces the pattern at its offset. T0,
    // 1797487200000, becomes day 20804 and 21600000 ms, which is 06:00.
    arlink_fake::put_u32(packet, k.tsOffset, static_cast<uint32_t>(timeMs / 86400000));
    arlink_fake::put_u32(packet, k.tsOffset + 4, static_cast<uint32_t>(timeMs % 86400000));
    return QByteArray(reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()));
}

QByteArray brenvoRecord(int kind, int64_t timeMs, uint32_t size, uint32_t seq) {
    // The packet takes its time in nanoseconds, hence the factor of a million.
    const std::string packet =
        fakeorvel::makePacket(tavikBit(kind), seq, timeMs * 1000000, size == 0 ? brenvoMinSize(kind) : size);
    return QByteArray(packet.data(), static_cast<int>(packet.size()));
}

QString talvexFile(const QString& folder, int kind, uint32_t number) {
    const arlink::kelda_data_t k = talvexKind(kind).libraryKind;
    return folder + "/" + QString::fromStdString(arlink::getSubfolderDict().at(k)) + "/" +
           QString::fromStdString(arlink::getPrefixDict().at(k)) + QString::number(number) + ".bin";
}

QString brenvoFile(const QString& folder, int kind, uint32_t number) {
    return folder + "/" + fakeorvel::dataKind(tavikBit(kind)).name + "_" + QString::number(number) + ".bin";
}

bool writeTalvexRecording(const QString& folder, const std::vector<KindRecords>& kinds, QString* error) {
    const std::vector<uint32_t> bases = seqBases(kinds);
    for (size_t j = 0; j < kinds.size(); ++j) {
        const KindRecords& records = kinds[j];
        const arlink::kelda_data_t k = talvexKind(records.kind).libraryKind;
        const std::filesystem::path dir =
            std::filesystem::path(folder.toStdString()) / arlink::getSubfolderDict().at(k);
        std::filesystem::create_directories(dir);
        // One saver serves all files of a kind. It is made with the first group, whose bytes set
        // the chunk capacity; later groups are never larger, because the records of a kind share
        // one size.
        std::unique_ptr<arlink::KELDAK_Data_Saver> saver;
        uint32_t seq = bases[j];
        for (const std::vector<size_t>& group : fileGroups(records)) {
            // A chunk exactly as large as the file's records: the next record starts the next file.
            uint64_t capacity = 0;
            std::vector<QByteArray> bytes;
            for (size_t i : group) {
                bytes.push_back(talvexRecord(records.kind, records.timesMs[i], records.size, seq++));
                capacity += static_cast<uint64_t>(bytes.back().size());
            }
            if (!saver) {
                saver =
                    std::make_unique<arlink::KELDAK_Data_Saver>(capacity, dir, arlink::getPrefixDict().at(k));
            }
            for (const QByteArray& b : bytes) {
                arlink::KELDAK_Data packet;
                packet.push(reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size()));
                saver->push(packet);
            }
            // The last group may be shorter than the capacity, so the chunk is saved explicitly
            // and not left to fill up.
            saver->save();
        }
        if (saver) {
            // The count and the text are copied out first, because reset() destroys the saver that
            // holds them.
            const uint64_t failed = saver->get_failed_writes();
            const std::string last = saver->get_last_error();
            saver.reset();
            if (failed != 0) {
                *error = QString::fromStdString(last);
                return false;
            }
        }
    }
    return true;
}

bool writeBrenvoRecording(const QString& folder, const std::vector<KindRecords>& kinds, QString* error) {
    std::map<int, std::unique_ptr<fakeorvel::FakeDataPort>> ports;
    tavik_context* ctx = nullptr;
    if (tavik_create_context(&ctx, "PlaybackRecorder", "127.0.0.1") != 0) {
        *error = "no library context";
        return false;
    }
    bool ok = true;
    // Clearing ok ends the sending loops while control still reaches the teardown of the context
    // and ports; an early return would skip it.
    auto fail = [&](const QString& why) {
        *error = why;
        ok = false;
    };
    for (const KindRecords& records : kinds) {
        auto port = std::make_unique<fakeorvel::FakeDataPort>(tavikBit(records.kind));
        std::string why;
        // The port starts first because its number goes into the subscription. Waiting for the
        // client keeps the first records from being sent before anyone listens.
        if (!port->start(&why) ||
            subscribeFn(records.kind)(ctx, port->port(), 1, ignoreConnect, nullptr) != 0 ||
            !waitUntil([&] { return port->hasClient(); }, WAIT_MS)) {
            fail(QString("kind %1 not subscribed: %2").arg(records.kind).arg(QString::fromStdString(why)));
            break;
        }
        ports[records.kind] = std::move(port);
    }
    // One recording run per file number; each run's files take their number afterwards.
    size_t runs = 0;
    for (const KindRecords& records : kinds) {
        runs = std::max(runs, fileGroups(records).size());
    }
    const std::vector<uint32_t> bases = seqBases(kinds);
    for (size_t run = 0; ok && run < runs; ++run) {
        const QString runFolder = folder + QString("/.run%1/").arg(run);
        // With one kind of three files and another of one, there are three runs: the first records
        // both kinds, the other two only the first kind.
        uint32_t mask = 0;
        for (const KindRecords& records : kinds) {
            if (run < fileGroups(records).size()) {
                mask |= static_cast<uint32_t>(tavikBit(records.kind));
            }
        }
        if (tavik_start_recording(ctx, mask, runFolder.toLocal8Bit().constData()) != 0) {
            fail("recording not started in " + runFolder);
            break;
        }
        for (size_t j = 0; ok && j < kinds.size(); ++j) {
            const KindRecords& records = kinds[j];
            const auto groups = fileGroups(records);
            if (run >= groups.size()) {
                continue;
            }
            // No more at once than half the library's queue of the kind, which drops what overflows it.
            const size_t batch =
                std::max<size_t>(1, fakeorvel::dataKind(tavikBit(records.kind)).queueSize / 2);
            // Each run has a folder of its own, so the file to watch is number 1 every time.
            const QString file = brenvoFile(runFolder, records.kind, 1);
            qint64 written = 0;
            // With a batch of 4, a group of 10 records goes out as 4, 4 and 2.
            for (size_t from = 0; ok && from < groups[run].size(); from += batch) {
                QByteArray bytes;
                for (size_t n = from; n < std::min(from + batch, groups[run].size()); ++n) {
                    const size_t i = groups[run][n];
                    // The index counts through the whole kind, not the group, so the pattern
                    // numbers run on from file to file as in the Talvex recording.
                    bytes += brenvoRecord(records.kind, records.timesMs[i], records.size,
                                          bases[j] + static_cast<uint32_t>(i));
                }
                written += bytes.size();
                // Waiting until the file holds exactly the bytes sent so far empties the queue
                // before the next batch and keeps the run from being stopped with records still
                // under way. QFileInfo is made anew on each poll because an existing one caches
                // the size.
                if (!ports[records.kind]->send(bytes.toStdString()) ||
                    !waitUntil([&] { return QFileInfo(file).size() == written; }, WAIT_MS)) {
                    fail("kind " + QString::number(records.kind) + " not recorded into " + file);
                }
            }
        }
        tavik_stop_recording(ctx, mask);
    }
    // The context goes before the ports it is subscribed to, and the files are moved only after
    // both.
    tavik_destroy_context(ctx);
    ports.clear();
    for (size_t run = 0; ok && run < runs; ++run) {
        const QString runFolder = folder + QString("/.run%1").arg(run);
        for (const KindRecords& records : kinds) {
            // File 1 of the run at index 0 keeps its number, file 1 of the run at index 1 becomes
            // file 2. QFile::rename does not overwrite, so a file left in the folder from before
            // makes this fail.
            if (run < fileGroups(records).size() &&
                !QFile::rename(brenvoFile(runFolder, records.kind, 1),
                               brenvoFile(folder, records.kind, static_cast<uint32_t>(run + 1)))) {
                fail("run " + QString::number(run) + " not renumbered");
            }
        }
        QDir(runFolder).removeRecursively();
    }
    return ok;
}

} // namespace kelda::test
