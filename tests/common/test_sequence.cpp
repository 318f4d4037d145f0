/*
 * Checks how request numbers are issued and how answers are matched to them. getSeq issues the
 * next number and records it as expected from the named receiver; matchSeq looks up the answer's
 * sender, compares the numbers and drops the entry on a match. A failed match returns false and
 * logs a warning whose text tells an unknown sender from a wrong number.
 */
#include "common/SequenceMap.h"
#include "events/Event.h"

#include "common/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace kelda;

// The sender has to be the receiver name given to getSeq, since that is what the lookup uses.
Event answer(const char* sender, uint32_t seq) {
    Event e(QStringLiteral("ProbeRsp"));
    e.setSender(sender);
    e.setSeq(seq);
    return e;
}

// The constructor argument is the first number issued. After 0xFFFFFFFE comes 0, so 0xFFFFFFFF is
// skipped.
TEST(SequenceMap, NumbersWrapAfterTheLastOneAndNeverIssueAllOnes) {
    SequenceMap map;
    EXPECT_EQ(map.nextSeq(), 0u);
    EXPECT_EQ(map.nextSeq(), 1u);
    SequenceMap high(0xFFFFFFFEu);
    EXPECT_EQ(high.nextSeq(), 0xFFFFFFFEu);
    EXPECT_EQ(high.nextSeq(), 0u);
    EXPECT_EQ(high.nextSeq(), 1u);
}

// Passing true drops the expectations recorded so far but does not restart the numbering: B gets
// 0, C gets 1, and A gets 2 while forgetting both.
TEST(SequenceMap, ClearingRequestForgetsEveryOtherExpectation) {
    test::LogCapture log;
    SequenceMap map;
    const uint32_t b = map.getSeq(QStringLiteral("B"), true);
    const uint32_t c = map.getSeq(QStringLiteral("C"), false);
    const uint32_t a = map.getSeq(QStringLiteral("A"), true);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(a, c + 1);
    EXPECT_FALSE(map.matchSeq(answer("B", b)));
    EXPECT_FALSE(map.matchSeq(answer("C", c)));
    EXPECT_TRUE(map.matchSeq(answer("A", a)));
    EXPECT_EQ(log.lines(), (QStringList{
                               "WARN : matchSeq(): event ProbeRsp (seq=0) from B sender not found",
                               "WARN : matchSeq(): event ProbeRsp (seq=1) from C sender not found",
                           }));
}

// Only the first call of a fan-out passes true; with true on the second, A's entry would be lost.
// Answers may come in a different order from the requests.
TEST(SequenceMap, FanOutExpectsEveryReceiverUnderItsOwnNumber) {
    SequenceMap map;
    const uint32_t a = map.getSeq(QStringLiteral("A"), true);
    const uint32_t b = map.getSeq(QStringLiteral("B"), false);
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(map.matchSeq(answer("B", b)));
    EXPECT_TRUE(map.matchSeq(answer("A", a)));
}

// One receiver has one expectation: number 1 replaces 0, so the answer with 0 is a mismatch, while
// a repeated answer with 1 finds no entry.
TEST(SequenceMap, LaterRequestReplacesTheExpectationAndMismatchKeepsIt) {
    test::LogCapture log;
    SequenceMap map;
    const uint32_t first = map.getSeq(QStringLiteral("A"), false);
    const uint32_t second = map.getSeq(QStringLiteral("A"), false);
    EXPECT_FALSE(map.matchSeq(answer("A", first)));  // late answer to the replaced request
    EXPECT_TRUE(map.matchSeq(answer("A", second)));  // the entry survived the mismatch
    EXPECT_FALSE(map.matchSeq(answer("A", second))); // matched entries are gone
    EXPECT_EQ(log.lines(), (QStringList{
                               "WARN : matchSeq(): event ProbeRsp from A seq (0) does not match expected (1)",
                               "WARN : matchSeq(): event ProbeRsp (seq=1) from A sender not found",
                           }));
}

// The log prints numbers as signed 32-bit values: 0x80000000 appears as -2147483648 and 0xFFFFFFFE
// as -2.
TEST(SequenceMap, NumbersAboveTheSignedRangeAreLoggedNegative) {
    test::LogCapture log;
    SequenceMap map(0xFFFFFFFEu);
    const uint32_t seq = map.getSeq(QStringLiteral("A"), true);
    ASSERT_EQ(seq, 0xFFFFFFFEu);
    EXPECT_FALSE(map.matchSeq(answer("A", 0x80000000u)));
    EXPECT_FALSE(map.matchSeq(answer("B", seq)));
    EXPECT_EQ(log.lines(),
              (QStringList{
                  "WARN : matchSeq(): event ProbeRsp from A seq (-2147483648) does not match expected (-2)",
                  "WARN : matchSeq(): event ProbeRsp (seq=-2) from B sender not found",
              }));
}

} // namespace
