#include "common/PktBuf.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The size of a range-velocity map record: 200 of them make the largest buffer of the program.
struct MapPkt {
    uint8_t bytes[524396];
};
using MapBuf = kelda::PktBuf<MapPkt, 200>;

MapBuf g_staticBuf;

// Bytes of [p, p + size) that are in memory.
size_t residentBytes(const void* p, size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + size;
    const size_t pages = (end - begin + page - 1) / page;
    std::vector<unsigned char> vec(pages);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, vec.data()) != 0) {
        ADD_FAILURE() << "mincore: " << std::strerror(errno);
        return size;
    }
    size_t resident = 0;
    for (unsigned char v : vec) {
        resident += (v & 1u) * page;
    }
    return resident;
}

// Allowance for the pages that hold the lock and the reader table, as whole huge pages if the kernel
// backs the range with them.
constexpr size_t SLACK = 8u << 20;

void expectUntouchedUntilWritten(MapBuf& buf) {
    ASSERT_GT(sizeof(MapBuf), 100u << 20);
    EXPECT_LT(residentBytes(&buf, sizeof(buf)), SLACK);

    // The measurement does see written pages: a reader and a few packets commit about their own size.
    buf.reset(0);
    ASSERT_EQ(buf.addReader(QStringLiteral("view")), 0);
    for (uint8_t i = 0; i < 4; ++i) {
        std::memset(buf.getWritePkt().bytes, i + 1, sizeof(MapPkt));
        ASSERT_TRUE(buf.advanceWrite(0, [](uint32_t, const QString&) {}));
    }
    const size_t written = residentBytes(&buf, sizeof(buf));
    EXPECT_GE(written, 4 * sizeof(MapPkt));
    EXPECT_LT(written, 4 * sizeof(MapPkt) + SLACK);

    uint32_t read = 0;
    buf.read(0, [&](const MapPkt& pkt) {
        EXPECT_EQ(pkt.bytes[0], read + 1);
        EXPECT_EQ(pkt.bytes[sizeof(MapPkt) - 1], read + 1);
        ++read;
        return true;
    });
    EXPECT_EQ(read, 4u);
}

TEST(PktBufMemoryTest, StaticBufferCommitsOnlyWhatIsWritten) {
    expectUntouchedUntilWritten(g_staticBuf);
}

TEST(PktBufMemoryTest, ValueInitialisedBufferCommitsOnlyWhatIsWritten) {
    // make_unique value-initialises: with a defaulted constructor that would zero all 105 MB.
    auto buf = std::make_unique<MapBuf>();
    expectUntouchedUntilWritten(*buf);
}

} // namespace
