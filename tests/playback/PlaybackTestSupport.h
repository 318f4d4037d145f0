/*
 * Lets one playback test cover both recording families: a Family value picks the reader, the
 * record bytes, the file path and the recorder. Writer and reader must be given the same family
 * and folder, since the two families name and lay out their files differently.
 */
#pragma once

#include "common/LogCapture.h"
#include "models/playback/Playback.h"
#include "models/playback/PlaybackBrenvo.h"
#include "models/playback/PlaybackTalvex.h"
#include "playback/RecordingWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelda::test {

enum class Family { Talvex, Brenvo };

inline const char* familyName(Family f) {
    return f == Family::Talvex ? "Talvex" : "Brenvo";
}

// The kinds each family records, by playback kind index.
inline std::vector<int> familyKinds(Family f) {
    // Talvex has no kind 4 and Brenvo no kind 5, so loops over kinds should take them from here
    // instead of counting.
    return f == Family::Talvex ? std::vector<int>{0, 1, 2, 3, 5} : std::vector<int>{0, 1, 2, 3, 4};
}

inline std::unique_ptr<Playback> makeReader(Family f, int kind, const QString& folder) {
    if (f == Family::Talvex) {
        return std::make_unique<PlaybackTalvex>(kind, folder);
    }
    return std::make_unique<PlaybackBrenvo>(kind, folder);
}

inline QByteArray record(Family f, int kind, int64_t timeMs, uint32_t size, uint32_t seq) {
    return f == Family::Talvex ? talvexRecord(kind, timeMs, size, seq)
                               : brenvoRecord(kind, timeMs, size, seq);
}

inline QString dataFile(Family f, const QString& folder, int kind, uint32_t number) {
    return f == Family::Talvex ? talvexFile(folder, kind, number) : brenvoFile(folder, kind, number);
}

inline bool writeRecording(Family f, const QString& folder, const std::vector<KindRecords>& kinds) {
    QString error;
    const bool ok = f == Family::Talvex ? writeTalvexRecording(folder, kinds, &error)
                                        : writeBrenvoRecording(folder, kinds, &error);
    // Reports the recorder's reason as a test failure at once; the result only lets the caller
    // stop early.
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// Writes bytes as a data file, making its folder.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A fatal assertion leaves only this helper, so the calling test runs on after a failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// 2026-12-17 06:00:00 UTC: recordings start here.
constexpr int64_t T0 = 1797487200000;

} // namespace kelda::test
