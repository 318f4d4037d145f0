#include "common/PktBuf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Pkt {
    uint32_t seq;
    uint8_t body[60];
};

using Notified = std::vector<std::pair<uint32_t, QString>>;

// The writer's protocol: full test under the lock, fill without it, then publish.
template <uint32_t N>
bool writePkt(kelda::PktBuf<Pkt, N>& buf, uint32_t seq, Notified* notified = nullptr, int32_t writerId = 0) {
    buf.lock();
    const bool full = buf.isFull();
    buf.unlock();
    if (full) {
        return false;
    }
    buf.getWritePkt().seq = seq;
    return buf.advanceWrite(writerId, [&](uint32_t id, const QString& name) {
        if (notified != nullptr) {
            notified->emplace_back(id, name);
        }
    });
}

template <uint32_t N> void writeMany(kelda::PktBuf<Pkt, N>& buf, uint32_t first, uint32_t count) {
    for (uint32_t seq = first; seq < first + count; ++seq) {
        ASSERT_TRUE(writePkt(buf, seq)) << seq;
    }
}

// Reads everything (or up to `limit` packets, the last one answered with false) and returns the sequence.
std::vector<uint32_t> readAll(kelda::IPktReader<Pkt>& reader, uint32_t id, size_t limit = SIZE_MAX) {
    std::vector<uint32_t> seqs;
    reader.read(id, [&](const Pkt& pkt) {
        seqs.push_back(pkt.seq);
        return seqs.size() < limit;
    });
    return seqs;
}

bool isFull(kelda::PktBuf<Pkt, 200>& buf) {
    std::lock_guard<kelda::PktBuf<Pkt, 200>> guard(buf);
    return buf.isFull();
}

TEST(PktBufTest, NewReaderSeesOnlyLaterPacketsOldestFirst) {
    kelda::PktBuf<Pkt, 200> buf;
    writeMany(buf, 0, 57);
    const int32_t id = buf.addReader(QStringLiteral("RadarView0"));
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(readAll(buf, 0).empty());

    writeMany(buf, 57, 3);
    EXPECT_EQ(readAll(buf, 0), (std::vector<uint32_t>{57, 58, 59}));
    EXPECT_TRUE(readAll(buf, 0).empty());
}

TEST(PktBufTest, CallbackStopsTheRead) {
    kelda::PktBuf<Pkt, 200> buf;
    buf.addReader(QStringLiteral("RadarView0"));
    writeMany(buf, 100, 5);
    // The packet that was answered with false counts as read.
    EXPECT_EQ(readAll(buf, 0, 3), (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(readAll(buf, 0), (std::vector<uint32_t>{103, 104}));
}

TEST(PktBufTest, FullOneBeforeTheSlowestReader) {
    kelda::PktBuf<Pkt, 200> buf;
    writeMany(buf, 0, 10);
    buf.addReader(QStringLiteral("fast"));
    buf.addReader(QStringLiteral("slow"));
    // 199 unread packets bring the write index round to 9, one behind both readers at 10.
    writeMany(buf, 10, 199);
    EXPECT_TRUE(isFull(buf));
    EXPECT_FALSE(writePkt(buf, 209));
    // Publishing anyway would make the readers' backlog look empty: refused as well.
    EXPECT_FALSE(
        buf.advanceWrite(0, [](uint32_t, const QString&) { ADD_FAILURE() << "notified while full"; }));

    EXPECT_EQ(readAll(buf, 0).size(), 199u);
    EXPECT_TRUE(isFull(buf)) << "the slowest reader limits the writer";
    EXPECT_EQ(readAll(buf, 1, 1), std::vector<uint32_t>{10});
    EXPECT_FALSE(isFull(buf));
    ASSERT_TRUE(writePkt(buf, 209));
    EXPECT_TRUE(isFull(buf));

    // A removed reader holds nothing back.
    buf.removeReader(1);
    EXPECT_FALSE(isFull(buf));
    EXPECT_EQ(readAll(buf, 0), std::vector<uint32_t>{209});
}

TEST(PktBufTest, WithoutReadersTheRingWrapsAndIsNeverFull) {
    kelda::PktBuf<Pkt, 1000> buf;
    for (uint32_t seq = 0; seq < 2500; ++seq) {
        ASSERT_TRUE(writePkt(buf, seq));
    }
    buf.lock();
    EXPECT_EQ(buf.getCount(), 2500u);
    buf.unlock();
    // 2500 packets in a ring of 1000: the next slot is 500, which a new reader starts at.
    buf.addReader(QStringLiteral("late"));
    writeMany(buf, 7000, 1);
    EXPECT_EQ(readAll(buf, 0), std::vector<uint32_t>{7000});
}

TEST(PktBufTest, OnlyReadersThatHadCaughtUpAreNotified) {
    kelda::PktBuf<Pkt, 200> buf;
    ASSERT_EQ(buf.addReader(QStringLiteral("RadarView0")), 0);
    ASSERT_EQ(buf.addReader(QStringLiteral("RadarView1")), 1);
    ASSERT_EQ(buf.addReader(QStringLiteral("RadarView2")), 2);
    buf.removeReader(1);

    Notified notified;
    ASSERT_TRUE(writePkt(buf, 1, &notified));
    EXPECT_EQ(notified, (Notified{{0, QStringLiteral("RadarView0")}, {2, QStringLiteral("RadarView2")}}));

    // Nobody has read: a second packet tells no one again.
    notified.clear();
    ASSERT_TRUE(writePkt(buf, 2, &notified));
    EXPECT_TRUE(notified.empty());

    // Reader 2 catches up, reader 0 reads only part of its backlog.
    EXPECT_EQ(readAll(buf, 2).size(), 2u);
    EXPECT_EQ(readAll(buf, 0, 1).size(), 1u);
    ASSERT_TRUE(writePkt(buf, 3, &notified));
    EXPECT_EQ(notified, (Notified{{2, QStringLiteral("RadarView2")}}));
}

TEST(PktBufTest, ResetForgetsReadersAndRewinds) {
    kelda::PktBuf<Pkt, 200> buf;
    buf.reset(5);
    buf.addReader(QStringLiteral("a"));
    buf.addReader(QStringLiteral("b"));
    for (uint32_t seq = 0; seq < 20; ++seq) {
        ASSERT_TRUE(writePkt(buf, seq, nullptr, 5));
    }

    buf.reset(9);
    buf.lock();
    EXPECT_EQ(buf.getWriterId(), 9);
    EXPECT_EQ(buf.getCount(), 0u);
    buf.unlock();
    EXPECT_TRUE(buf.matchWriterId(9));
    EXPECT_FALSE(buf.matchWriterId(5));
    // Both readers are gone: their next read returns at once.
    EXPECT_TRUE(readAll(buf, 0).empty());
    EXPECT_TRUE(readAll(buf, 1).empty());

    // The numbers are free again, and the ring starts over at its first slot.
    ASSERT_EQ(buf.addReader(QStringLiteral("c")), 0);
    ASSERT_TRUE(writePkt(buf, 100, nullptr, 9));
    EXPECT_EQ(readAll(buf, 0), std::vector<uint32_t>{100});
    buf.lock();
    EXPECT_EQ(buf.getCount(), 1u);
    buf.unlock();
}

TEST(PktBufTest, ResetBetweenFillingAndPublishingPublishesNothing) {
    kelda::PktBuf<Pkt, 200> buf;
    buf.reset(7);
    for (uint32_t seq = 0; seq < 5; ++seq) {
        ASSERT_TRUE(writePkt(buf, seq, nullptr, 7));
    }
    // The writer of subscription 7 has filled slot 5 when the owner moves on to subscription 8.
    buf.getWritePkt().seq = 5;
    buf.reset(8);
    ASSERT_EQ(buf.addReader(QStringLiteral("view")), 0);
    EXPECT_FALSE(
        buf.advanceWrite(7, [](uint32_t, const QString&) { ADD_FAILURE() << "stale writer notified"; }));
    EXPECT_TRUE(readAll(buf, 0).empty());

    // The current writer goes on normally.
    Notified notified;
    ASSERT_TRUE(writePkt(buf, 50, &notified, 8));
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(readAll(buf, 0), std::vector<uint32_t>{50});
}

TEST(PktBufTest, LowestFreeReaderNumber) {
    kelda::PktBuf<Pkt, 200> buf;
    for (int32_t expected = 0; expected < 6; ++expected) {
        EXPECT_EQ(buf.addReader(QStringLiteral("r%1").arg(expected)), expected);
    }
    buf.removeReader(3);
    buf.removeReader(1);
    EXPECT_EQ(buf.addReader(QStringLiteral("x")), 1);
    EXPECT_EQ(buf.addReader(QStringLiteral("y")), 3);
    EXPECT_EQ(buf.addReader(QStringLiteral("z")), 6);

    for (int32_t expected = 7; expected < 10; ++expected) {
        EXPECT_EQ(buf.addReader(QStringLiteral("r%1").arg(expected)), expected);
    }
    EXPECT_EQ(buf.addReader(QStringLiteral("eleventh")), -1);
    buf.removeReader(8);
    EXPECT_EQ(buf.addReader(QStringLiteral("again")), 8);
}

TEST(PktBufTest, ReaderNumbersOutsideTheTableAreRefused) {
    kelda::PktBuf<Pkt, 200> buf;
    for (int i = 0; i < 10; ++i) {
        buf.addReader(QStringLiteral("r"));
    }
    writeMany(buf, 0, 3);
    for (uint32_t bad : {10u, 11u, 0x7FFFFFFFu, static_cast<uint32_t>(-1)}) {
        bool called = false;
        buf.read(bad, [&](const Pkt&) {
            called = true;
            return true;
        });
        EXPECT_FALSE(called) << bad;
        buf.removeReader(bad);
    }
    // No entry was touched by the refused numbers.
    for (uint32_t id = 0; id < kelda::MAX_READER; ++id) {
        EXPECT_EQ(readAll(buf, id).size(), 3u) << id;
    }
    EXPECT_TRUE(readAll(buf, 4).empty());
}

TEST(PktBufTest, InactiveNumberReadsNothing) {
    kelda::PktBuf<Pkt, 200> buf;
    buf.addReader(QStringLiteral("a"));
    writeMany(buf, 0, 2);
    bool called = false;
    buf.read(1, [&](const Pkt&) {
        called = true;
        return true;
    });
    EXPECT_FALSE(called);
}

} // namespace
