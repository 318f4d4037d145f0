// The control port's reply assembler, fed with chunk lists instead of a socket.

#include <gtest/gtest.h>

#include "TavikTestSupport.h"

using namespace tavik_test;

namespace {

struct Result {
    std::vector<std::string> replies; // complete replies, in order
    int overflows = 0;
    std::vector<std::string> leftovers; // bytes after a reply ended inside a chunk
};

// Feeds the chunks as the control port does, treating every complete reply as the awaited one.
Result feed(const std::vector<std::string>& chunks, size_t capacity = 64) {
    std::vector<char> buffer(capacity);
    tavik_reply_assembler a;
    tavik_assembler_init(&a, buffer.data(), capacity);
    Result r;
    for (const std::string& chunk : chunks) {
        size_t pos = 0;
        while (pos < chunk.size()) {
            tavik_reply_state state;
            size_t used = tavik_assembler_feed(&a, chunk.data() + pos, chunk.size() - pos, &state);
            EXPECT_GT(used, 0u);
            pos += used;
            EXPECT_LT(a.response_len, capacity);
            if (state == TAVIK_REPLY_COMPLETE) {
                EXPECT_EQ(a.response[a.response_len], '\0');
                r.replies.emplace_back(a.response, a.response_len);
                tavik_assembler_reset(&a);
                if (pos < chunk.size()) {
                    r.leftovers.push_back(chunk.substr(pos));
                }
                break;
            }
            if (state == TAVIK_REPLY_OVERFLOWED) {
                r.overflows++;
                tavik_assembler_reset(&a);
                if (pos < chunk.size()) {
                    r.leftovers.push_back(chunk.substr(pos));
                }
                break;
            }
        }
    }
    return r;
}

} // namespace

TEST(TavikReplyAssembler, ReplySplitAtEveryOffsetAssemblesOnce) {
    const std::string reply = "{\"id\":5,\"result\":{}}\r\n";
    for (size_t cut = 1; cut < reply.size(); ++cut) {
        Result r = feed({reply.substr(0, cut), reply.substr(cut)});
        ASSERT_EQ(r.replies.size(), 1u) << cut;
        EXPECT_EQ(r.replies[0], reply) << cut;
        EXPECT_TRUE(r.leftovers.empty()) << cut;
    }
    // Every pair of cuts, so that no chunk boundary pattern is missed.
    for (size_t a = 1; a < reply.size(); ++a) {
        for (size_t b = a + 1; b < reply.size(); ++b) {
            Result r = feed({reply.substr(0, a), reply.substr(a, b - a), reply.substr(b)});
            ASSERT_EQ(r.replies.size(), 1u) << a << "," << b;
            EXPECT_EQ(r.replies[0], reply);
        }
    }
    // One byte at a time.
    std::vector<std::string> bytes;
    for (char c : reply) {
        bytes.emplace_back(1, c);
    }
    EXPECT_EQ(feed(bytes).replies, std::vector<std::string>{reply});
}

TEST(TavikReplyAssembler, CrAndLfInDifferentChunksEndTheReplyAtThatLf) {
    // The LF that completes a split CR LF wins over a later CR LF in the same chunk.
    Result r = feed({"{\"id\":1}\r", "\n{\"id\":2}\r\n"});
    ASSERT_EQ(r.replies.size(), 1u);
    EXPECT_EQ(r.replies[0], "{\"id\":1}\r\n");
    EXPECT_EQ(r.leftovers, std::vector<std::string>{"{\"id\":2}\r\n"});
    // A lone CR inside a reply does not end it.
    r = feed({"{\"a\":\"x\r", "y\"}\r\n"});
    EXPECT_EQ(r.replies, std::vector<std::string>{"{\"a\":\"x\ry\"}\r\n"});
}

TEST(TavikReplyAssembler, BytesAfterTheTerminatorAreLeftOver) {
    Result r = feed({"{\"id\":3}\r\n0123456789"});
    EXPECT_EQ(r.replies, std::vector<std::string>{"{\"id\":3}\r\n"});
    EXPECT_EQ(r.leftovers, std::vector<std::string>{"0123456789"});
}

TEST(TavikReplyAssembler, NulBytesDoNotHideTheTerminator) {
    std::string chunk("{\"id\":\0\"x\"}\r\n", 13);
    Result r = feed({chunk});
    ASSERT_EQ(r.replies.size(), 1u);
    EXPECT_EQ(r.replies[0], chunk);
}

TEST(TavikReplyAssembler, OverflowCountsOnlyTheBytesOfTheReply) {
    const size_t capacity = 32;
    // 31 bytes with their CR LF fill the buffer exactly (terminator included) and are kept.
    std::string exact = std::string(29, 'a') + "\r\n";
    Result r = feed({exact + "trailing bytes that do not count"}, capacity);
    EXPECT_EQ(r.replies, std::vector<std::string>{exact});
    EXPECT_EQ(r.overflows, 0);
    // One byte more overflows, however the reply is split.
    std::string over = std::string(30, 'a') + "\r\n";
    for (size_t cut = 1; cut < over.size(); ++cut) {
        r = feed({over.substr(0, cut), over.substr(cut)}, capacity);
        EXPECT_EQ(r.overflows, 1) << cut;
        EXPECT_TRUE(r.replies.empty()) << cut;
    }
    // After an overflow the next reply is collected normally.
    r = feed({std::string(100, 'b'), "b\r\n", "{\"id\":4}\r\n"}, capacity);
    EXPECT_EQ(r.overflows, 1);
    EXPECT_EQ(r.replies, std::vector<std::string>{"{\"id\":4}\r\n"});
}
