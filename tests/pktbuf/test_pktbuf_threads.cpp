/*
 * Runs a writer thread against reader threads on one small ring buffer and checks what arrives. In
 * the first test the writer stamps each packet with a sequence number and the publish callback
 * posts the wakeup of the reader whose id it gets; the records are compared once all threads are
 * joined. The second test replaces the writer id while the writer is running and checks that
 * nothing from the old writer can be read.
 */
#include "common/PktBuf.h"
#include "pktbuf/Wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Every word carries the sequence number, so a packet read while half written shows up.
struct Pkt {
    uint32_t words[64];
};

constexpr uint32_t RING = 16; // small, so the writer keeps running into full
constexpr uint32_t PACKETS = 50000;

using kelda::test::Wakeup;

TEST(PktBufThreadTest, WriterAndReadersLoseAndDuplicateNothing) {
    for (uint32_t readers : {1u, 3u}) {
        SCOPED_TRACE(readers);
        kelda::PktBuf<Pkt, RING> buf;
        buf.reset(1);
        std::vector<Wakeup> wakeups(readers);
        for (uint32_t r = 0; r < readers; ++r) {
            ASSERT_EQ(buf.addReader(QStringLiteral("reader%1").arg(r)), static_cast<int32_t>(r));
        }

        std::thread writer([&] {
            for (uint32_t seq = 0; seq < PACKETS;) {
                // The lock is released before yielding, so that readers can make room. As the only
                // writer, this thread can rely on a slot found free here until it publishes.
                buf.lock();
                const bool full = buf.isFull();
                buf.unlock();
                if (full) {
                    std::this_thread::yield();
                    continue;
                }
                Pkt& slot = buf.getWritePkt();
                for (uint32_t& word : slot.words) {
                    word = seq;
                }
                const bool published =
                    buf.advanceWrite(1, [&](uint32_t id, const QString&) { wakeups[id].post(); });
                ASSERT_TRUE(published);
                ++seq;
            }
        });

        // A reader thread touches only its own element of these vectors, and the main thread looks
        // at them after join(), so they need no lock.
        std::vector<std::vector<uint32_t>> seen(readers);
        std::vector<uint32_t> torn(readers, 0);
        std::vector<std::thread> threads;
        for (uint32_t r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                seen[r].reserve(PACKETS);
                // The loop ends on the packet count, not on the number of wakeups, since one
                // read() can hand over several packets.
                while (seen[r].size() < PACKETS) {
                    wakeups[r].wait();
                    buf.read(r, [&](const Pkt& pkt) {
                        for (uint32_t word : pkt.words) {
                            if (word != pkt.words[0]) {
                                ++torn[r];
                                break;
                            }
                        }
                        seen[r].push_back(pkt.words[0]);
                        return true;
                    });
                }
            });
        }
        writer.join();
        for (std::thread& t : threads) {
            t.join();
        }

        for (uint32_t r = 0; r < readers; ++r) {
            EXPECT_EQ(torn[r], 0u) << "reader " << r;
            ASSERT_EQ(seen[r].size(), PACKETS) << "reader " << r;
            // A lost packet shows as a jump and a duplicate as a repeat: 0, 1, 3 fails at i = 2.
            for (uint32_t i = 0; i < PACKETS; ++i) {
                ASSERT_EQ(seen[r][i], i) << "reader " << r;
            }
        }
    }
}

TEST(PktBufThreadTest, StaleWriterPublishesNothingAfterAReset) {
    kelda::PktBuf<Pkt, RING> buf;
    buf.reset(1);
    std::atomic<uint32_t> published{0};
    std::thread writer([&] {
        // No reader yet, so the ring never fills: the writer stops only when it has been replaced.
        for (uint32_t seq = 0;; ++seq) {
            buf.lock();
            const bool mine = buf.getWriterId() == 1;
            buf.unlock();
            if (!mine) {
                return;
            }
            buf.getWritePkt().words[0] = seq;
            // The reset can fall between the check above and this call, so the refusal here ends
            // the thread too.
            if (!buf.advanceWrite(1, [](uint32_t, const QString&) {})) {
                return;
            }
            published.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // After 1000 packets the 16 slots have been reused many times, so the reset hits a writer in
    // full swing.
    while (published.load(std::memory_order_relaxed) < 1000) {
        std::this_thread::yield();
    }
    buf.reset(2);
    // The old writer may still be running at this point; a packet it got in after the reset would
    // reach this reader.
    ASSERT_EQ(buf.addReader(QStringLiteral("view")), 0);
    writer.join();

    bool called = false;
    buf.read(0, [&](const Pkt&) {
        called = true;
        return true;
    });
    EXPECT_FALSE(called);
    std::lock_guard<kelda::PktBuf<Pkt, RING>> guard(buf);
    EXPECT_EQ(buf.getCount(), 0u);
}

} // namespace
