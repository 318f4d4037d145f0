// The recorded-file readers on recordings written by both radar libraries, on hand-damaged files, and
// positioned on times.

#include "playback/PlaybackTestSupport.h"

#include <cmath>
#include <functional>

namespace {

using namespace kelda;
using namespace kelda::test;

// The two vectors run in parallel, one entry per record. `failed` means readPkt returned false,
// while `ended` means the kind has no more to give; a damaged file leads to the second, not the
// first.
struct Read {
    std::vector<int64_t> timesMs;
    std::vector<QByteArray> records;
    bool failed = false;
    bool ended = false;
    // Counts only calls after which the loop went on, since a break skips the increment: three
    // records with the end on the third give 2.
    int calls = 0;
};

// Reads until nothing more is due at `limit` or the kind ends; a bounded number of calls, so that a
// reader that loops fails the test instead of hanging it.
Read readDue(Playback& reader, int64_t limitMs, uint32_t bufSize = 60000) {
    Read result;
    std::vector<uint8_t> buf(bufSize);
    for (; result.calls < 1000; ++result.calls) {
        // The fill makes leftovers visible: the reader has to clear the rest of the buffer itself,
        // and any byte it leaves alone stays 0xAA.
        std::fill(buf.begin(), buf.end(), 0xAA);
        uint32_t size = 0;
        bool end = false;
        if (!reader.readPkt(Timestamp(limitMs), buf.data(), bufSize, size, end)) {
            result.failed = true;
            break;
        }
        if (size != 0) {
            result.timesMs.push_back(reader.getLastTimestamp().getTotalMs());
            result.records.emplace_back(reinterpret_cast<const char*>(buf.data()), static_cast<int>(size));
            // Nothing of an earlier, longer record stays behind the copied one.
            EXPECT_TRUE(std::all_of(buf.begin() + size, buf.end(), [](uint8_t b) { return b == 0; }));
        }
        // Looked at only after the record is stored, because the last record and the end arrive in
        // the same call.
        if (end) {
            result.ended = true;
            break;
        }
        // No record and no end means that the next record lies after the limit; calling again
        // would only repeat that.
        if (size == 0) {
            break;
        }
    }
    return result;
}

std::vector<int64_t> offsets(const std::vector<int64_t>& timesMs) {
    std::vector<int64_t> out;
    for (int64_t t : timesMs) {
        out.push_back(t - T0);
    }
    return out;
}

TEST(PlaybackReaders, RecordingsOfBothFamiliesReadBackRecordByRecordAcrossTheirFiles) {
    for (Family family : {Family::Talvex, Family::Brenvo}) {
        SCOPED_TRACE(familyName(family));
        QTemporaryDir dir;
        std::vector<KindRecords> kinds;
        for (int kind : familyKinds(family)) {
            // Seven records in files of three give files of 3, 3 and 1. The shift of 7 ms per kind
            // gives each its own times, so a reader that opened the files of another kind would be
            // noticed.
            kinds.push_back({kind, evenTimes(T0 + kind * 7, 100, 7), 0, 3});
        }
        ASSERT_TRUE(writeRecording(family, dir.path(), kinds));

        // Runs on across the kinds, not from 0 for each, and is advanced in the order in which
        // they were written.
        uint32_t seq = 0;
        for (const KindRecords& k : kinds) {
            SCOPED_TRACE(k.kind);
            // The doubled slash at the end must not hide the files.
            auto reader = makeReader(family, k.kind, dir.path() + "//");
            EXPECT_EQ(reader->getNumFiles(), 3u);
            EXPECT_EQ(reader->getStartFileNum(), 1u);
            ASSERT_TRUE(reader->openFirstFile());
            Timestamp start, end;
            // Looking up both ends comes before any reading and must not move the read position:
            // the first read below still begins with record 0.
            ASSERT_TRUE(reader->findStartTime(start));
            ASSERT_TRUE(reader->findEndTime(end));
            EXPECT_EQ(start, Timestamp(k.timesMs.front()));
            EXPECT_EQ(end, Timestamp(k.timesMs.back()));

            // A record whose time equals the limit is due, the next one, 100 ms later, is not.
            Read first = readDue(*reader, k.timesMs[3]);
            EXPECT_EQ(first.timesMs, std::vector<int64_t>(k.timesMs.begin(), k.timesMs.begin() + 4));
            EXPECT_FALSE(first.ended);
            Read rest = readDue(*reader, k.timesMs.back() + 100000);
            EXPECT_EQ(rest.timesMs, std::vector<int64_t>(k.timesMs.begin() + 4, k.timesMs.end()));
            EXPECT_TRUE(rest.ended); // together with the last record
            EXPECT_EQ(rest.calls, 2);

            std::vector<QByteArray> all = first.records;
            all.insert(all.end(), rest.records.begin(), rest.records.end());
            ASSERT_EQ(all.size(), k.timesMs.size());
            for (size_t i = 0; i < all.size(); ++i) {
                // Compares whole records byte for byte, so a shifted or shortened copy is found
                // even where its time is right.
                EXPECT_EQ(all[i], record(family, k.kind, k.timesMs[i], 0, seq++)) << i;
            }
            // Asking again after the end is allowed and has to give the same answer each time,
            // neither a failure nor an old record.
            for (int again = 0; again < 2; ++again) {
                Read after = readDue(*reader, k.timesMs.back() + 100000);
                EXPECT_TRUE(after.ended);
                EXPECT_TRUE(after.timesMs.empty());
                EXPECT_FALSE(after.failed);
            }
        }
    }
}

TEST(PlaybackReaders, AFolderWithoutDataFilesYieldsNoReading) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/tracks/track_1.txt", "x");
    writeFile(dir.path() + "/tracks/track_2.bin", QByteArray()); // empty: nothing to play
    // Three ways to have nothing: a folder without usable files, one that does not exist, and no
    // folder name. All must be refused alike, without an opened file behind the later calls.
    for (const QString& folder : {dir.path(), dir.path() + "/missing", QString()}) {
        PlaybackTalvex reader(PLAYBACK_TRACK, folder);
        EXPECT_EQ(reader.getNumFiles(), 0u);
        EXPECT_EQ(reader.getStartFileNum(), 0u);
        EXPECT_FALSE(reader.openFirstFile());
        EXPECT_FALSE(reader.seekPkt(Timestamp(T0), 0.0f));
        Timestamp ts;
        EXPECT_FALSE(reader.findStartTime(ts));
        EXPECT_FALSE(reader.findEndTime(ts));
    }
}

// A track record of the Talvex family (28 bytes) at T0 + ms, with its size field and tag changeable.
QByteArray trackAt(int64_t ms, uint32_t seq = 0) {
    return talvexRecord(PLAYBACK_TRACK, T0 + ms, 0, seq);
}
// The size stands little-endian in bytes 12 to 15, right behind the 12 characters of the tag. The
// record is taken by value, so the caller's copy keeps its size.
QByteArray withSize(QByteArray r, uint32_t size) {
    for (int i = 0; i < 4; ++i) {
        r[12 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    }
    return r;
}

struct DamageCase {
    const char* name;
    Family family;
    std::function<void(const QString& folder)> write;
    std::vector<int64_t> played; // offsets from T0, in order
    // False only where the very first record is damaged, as the start time is read from it.
    bool startKnown;
    const char* warning; // a piece of the WARN line, or empty
};

QString track(const QString& folder, const char* name) {
    return folder + "/tracks/" + name;
}

// The offsets in the warnings follow from the record lengths, 28 bytes for the smallest Talvex
// record and 192 for the smallest Brenvo one. Changing what is written before the damage changes
// them.
const std::vector<DamageCase>& damageCases() {
    static const std::vector<DamageCase> cases = {
        {"a gap in the numbering is skipped",
         Family::Talvex,
         [](const QString& f) {
             // Files 1, 2 and 5: the reader goes on with the next number that exists and names the
             // missing range.
             writeFile(track(f, "track_1.bin"), trackAt(0) + trackAt(100));
             writeFile(track(f, "track_2.bin"), trackAt(200));
             writeFile(track(f, "track_5.bin"), trackAt(300));
         },
         {0, 100, 200, 300},
         true,
         "files 3 to 4 missing"},
        {"names without a number are ignored, numbers are read in their order",
         Family::Talvex,
         [](const QString& f) {
             // The tracks of 50, 60 and 70 ms must not be played: a letter, a leading zero and a
             // suffix all rule a name out. File 10 comes after 2, while sorting by text would put
             // it before.
             writeFile(track(f, "track_1.bin"), trackAt(0));
             writeFile(track(f, "track_x.bin"), trackAt(50));
             writeFile(track(f, "track_01.bin"), trackAt(60));
             writeFile(track(f, "track_2_old.bin"), trackAt(70));
             writeFile(track(f, "track_2.bin"), trackAt(100));
             writeFile(track(f, "track_10.bin"), trackAt(200));
         },
         {0, 100, 200},
         true,
         "track_x.bin ignored, its name holds no file number"},
        {"an empty file between two is no gap",
         Family::Brenvo,
         [](const QString& f) {
             writeFile(brenvoFile(f, PLAYBACK_TRACK, 1), brenvoRecord(PLAYBACK_TRACK, T0, 256, 0));
             // The file exists, so its number is not missing and no warning is wanted at all.
             writeFile(brenvoFile(f, PLAYBACK_TRACK, 2), QByteArray());
             writeFile(brenvoFile(f, PLAYBACK_TRACK, 3), brenvoRecord(PLAYBACK_TRACK, T0 + 200, 656, 1));
         },
         {0, 200},
         true,
         ""},
        {"a size of 0 stops the kind",
         Family::Talvex,
         [](const QString& f) {
             // A reader that moves on by the stated size would stay at this offset for good. The
             // intact third record must not be played either, since without a valid size its place
             // is unknown.
             writeFile(track(f, "track_1.bin"), trackAt(0) + withSize(trackAt(100), 0) + trackAt(200));
         },
         {0},
         true,
         "a record size of 0 bytes (28 to 54312 allowed) at offset 28 of "},
        {"a size below the record header stops the kind",
         Family::Talvex,
         [](const QString& f) {
             writeFile(track(f, "track_1.bin"), trackAt(0) + withSize(trackAt(100), 16) + trackAt(200));
         },
         {0},
         true,
         "a record size of 16 bytes"},
        {"a size beyond the packet type stops the kind",
         Family::Talvex,
         [](const QString& f) {
             // One byte above the largest size allowed, 54312.
             writeFile(track(f, "track_1.bin"), trackAt(0) + withSize(trackAt(100), 54313) + trackAt(200));
         },
         {0},
         true,
         "a record size of 54313 bytes"},
        {"a wrong tag stops the kind",
         Family::Talvex,
         [](const QString& f) {
             QByteArray bad = trackAt(100);
             // Five bytes replace five, so the length stays the same and only the tag is wrong.
             bad.replace(1, 5, "xxxxx");
             writeFile(track(f, "track_1.bin"), trackAt(0) + bad + trackAt(200));
         },
         {0},
         true,
         "a record without the tag <tracktrack> at offset 28"},
        {"a record the file ends inside stops the kind",
         Family::Talvex,
         [](const QString& f) {
             // The cut leaves 40 of 64 bytes: the header is whole and its size allowed, yet the
             // data breaks off. Two records of 28 bytes come before it, hence offset 56.
             writeFile(track(f, "track_1.bin"),
                       trackAt(0) + trackAt(100) + talvexRecord(PLAYBACK_TRACK, T0 + 200, 64, 2).left(40));
         },
         {0, 100},
         true,
         "a record of 64 bytes that the file ends inside at offset 56"},
        {"a file that ends inside a record header stops the kind",
         Family::Talvex,
         [](const QString& f) {
             // Ten bytes are too few even for the tag. The sound record in the second file stays
             // unplayed, because damage ends the kind and not just the file.
             writeFile(track(f, "track_1.bin"), trackAt(0) + trackAt(100).left(10));
             writeFile(track(f, "track_2.bin"), trackAt(200));
         },
         {0},
         true,
         "the file ends inside a record header at offset 28"},
        {"a damaged first record leaves the recording without a start",
         Family::Talvex,
         [](const QString& f) { writeFile(track(f, "track_1.bin"), withSize(trackAt(0), 3) + trackAt(100)); },
         {},
         false,
         "a record size of 3 bytes"},
        {"a time before 1970 stops the kind",
         Family::Brenvo,
         [](const QString& f) {
             // One millisecond before 1970 makes the time negative; the first record takes up 192
             // bytes, which is the offset in the warning.
             writeFile(brenvoFile(f, PLAYBACK_TRACK, 1), brenvoRecord(PLAYBACK_TRACK, T0, 0, 0) +
                                                             brenvoRecord(PLAYBACK_TRACK, -1, 0, 1) +
                                                             brenvoRecord(PLAYBACK_TRACK, T0 + 200, 0, 2));
         },
         {0},
         true,
         "a record without a valid time stamp at offset 192"},
    };
    return cases;
}

TEST(PlaybackReaders, DamagedRecordingsEndEachKindWhereTheDamageIsWithoutLoopingOrFailing) {
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        QTemporaryDir dir;
        c.write(dir.path());
        auto reader = makeReader(c.family, PLAYBACK_TRACK, dir.path());
        ASSERT_TRUE(reader->openFirstFile());
        Timestamp start;
        // Runs before the reading, so where the first record is damaged both of them come across
        // it.
        EXPECT_EQ(reader->findStartTime(start), c.startKnown);
        Read read = readDue(*reader, T0 + 100000);
        EXPECT_FALSE(read.failed);
        EXPECT_TRUE(read.ended);
        EXPECT_EQ(offsets(read.timesMs), c.played);
        // A reader stopped by damage stays stopped and does not pick up the records behind it on
        // the next call.
        EXPECT_TRUE(readDue(*reader, T0 + 100000).ended);
        const QStringList warnings = log.lines().filter(QStringLiteral("WARN : "));
        if (*c.warning == '\0') {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        } else {
            // Exactly one line, although the start search and two rounds of reading went over the
            // file: the same damage is reported once.
            EXPECT_EQ(warnings.filter(QString::fromLatin1(c.warning)).size(), 1)
                << warnings.join('\n').toStdString();
        }
    }
}

TEST(PlaybackReaders, BrenvoNanosecondsBecomeWholeMillisecondsOfTheDay) {
    QTemporaryDir dir;
    // One day exactly, and a time that the truncation of nanoseconds must not round up.
    QByteArray day = brenvoRecord(PLAYBACK_KINEM, 86400000, 0, 0);
    QByteArray late = brenvoRecord(PLAYBACK_KINEM, 0, 0, 1);
    // One nanosecond short of the next millisecond. Cutting off gives 86400000 ms, so the end
    // equals the start; rounding would give Timestamp(1, 1).
    const int64_t ns = 86400000LL * 1000000 + 999999;
    for (int i = 0; i < 8; ++i) {
        // Overwrites the time stamp, eight bytes from offset 24, lowest byte first, since the
        // helper that builds the record takes whole milliseconds only.
        late[24 + i] = static_cast<char>((static_cast<uint64_t>(ns) >> (8 * i)) & 0xff);
    }
    writeFile(brenvoFile(dir.path(), PLAYBACK_KINEM, 1), day + late);
    PlaybackBrenvo reader(PLAYBACK_KINEM, dir.path());
    ASSERT_TRUE(reader.openFirstFile());
    Timestamp start, end;
    ASSERT_TRUE(reader.findStartTime(start));
    ASSERT_TRUE(reader.findEndTime(end));
    EXPECT_EQ(start, Timestamp(1, 0));
    EXPECT_EQ(end, Timestamp(1, 0));
}

TEST(PlaybackReaders, SeekPositionsOnTheLastRecordNotAfterTheTargetWhateverTheEstimate) {
    struct SeekCase {
        const char* name;
        int64_t target;
        // A guess at where the target lies in the recording, in percent. It may shorten the search
        // but must not change its result, so some rows give a wrong one.
        float percent;
        std::vector<int64_t> then; // the offsets played from there
    };
    // Four files of five records, 500 ms each. For 1450 the third file ends at 1400 and the fourth
    // begins at 1500, so the answer is the last record of the third. With 150 and an estimate of
    // 100 percent the search has to come back from the last file to the first.
    const std::vector<SeekCase> cases = {
        {"before the first record", -5000, 0.0f, evenTimes(0, 100, 20)},
        {"on the first record of the third file", 1000, 50.0f, evenTimes(1000, 100, 10)},
        {"between two records", 1050, 52.0f, evenTimes(1000, 100, 10)},
        {"between two files", 1450, 70.0f, evenTimes(1400, 100, 6)},
        {"after the last record", 9999, 100.0f, {1900}},
        {"an estimate far too late", 150, 100.0f, evenTimes(100, 100, 19)},
        {"an estimate far too early", 1750, 0.0f, evenTimes(1700, 100, 3)},
        {"an estimate beyond the last file", 750, 400.0f, evenTimes(700, 100, 13)},
        {"no estimate at all", 1250, std::nanf(""), evenTimes(1200, 100, 8)},
    };
    for (Family family : {Family::Talvex, Family::Brenvo}) {
        SCOPED_TRACE(familyName(family));
        QTemporaryDir dir;
        ASSERT_TRUE(writeRecording(family, dir.path(), {{PLAYBACK_TRACK, evenTimes(T0, 100, 20), 0, 5}}));
        auto reader = makeReader(family, PLAYBACK_TRACK, dir.path());
        ASSERT_EQ(reader->getNumFiles(), 4u);
        ASSERT_TRUE(reader->openFirstFile());
        // The same reader serves all rows, and each row reads to the end, so a seek must also
        // bring back a reader that has already ended.
        for (const SeekCase& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(reader->seekPkt(Timestamp(T0 + c.target), c.percent));
            Read read = readDue(*reader, T0 + 100000);
            EXPECT_EQ(offsets(read.timesMs), c.then);
            EXPECT_TRUE(read.ended);
        }
    }
}

} // namespace
