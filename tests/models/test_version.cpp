#include "models/radarinfo/Version.h"

#include <gtest/gtest.h>

using kelda::Version;

namespace {

struct VersionCase {
    const char* left;
    const char* right;
    bool greater;
    bool equal;
};

// Every operator follows from "greater" and "equal", so one table checks all five.
const VersionCase CASES[] = {
    {"16.6.B.1.3", "16.6.B.0.2", true, false}, // decided at the fourth part
    {"16.6.B.0.2", "16.6.B.1.3", false, false},
    {"17.7.C.0.11", "17.7.C.0.A", true, false}, // parts are hexadecimal: 0x11 above 0xA
    {"17.7.C.0.9", "17.7.C.0.A", false, false},
    {"16.6.B.1.0", "16.6.B.1.0", false, true},   // equal texts
    {"16.6.B.1.00", "16.6.B.1.0", false, false}, // numerically equal, different texts
    {"16.6.c.1.0", "16.6.C.1.0", false, false},  // lowercase digit compares like uppercase
    {"16.6.C.1.1", "16.6.c.1.0", true, false},
    {"15.6", "15.6.A.1.4", false, false}, // fewer parts on the left
    {"7.8.1", "7.8", true, false},        // more parts on the left: missing parts are 0
    {"7.8.0", "7.8", false, false},
    {"7.10", "7.8", true, false},
    {"-", "22.7.D.5.0", true, false}, // an unread version passes every gate
    {"-", "-", false, true},
    {"1", "-", true, false}, // "-" as a part counts as 0
    {"0", "-", false, false},
    {"16..1", "16.0.1", false, false}, // an empty part counts as 0
    {"16.1.1", "16..1", true, false},
    {"", "", false, true},
    {"1", "", true, false},
    {"G", "0", false, false}, // not hexadecimal: 0
    {"FFFFFFFF", "FFFFFFFE", true, false},
    {"100000000", "1", false, false}, // beyond 32 bits: 0
};

} // namespace

TEST(VersionTest, ComparisonTable) {
    for (const VersionCase& c : CASES) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const Version left{QString::fromLatin1(c.left)};
        const Version right{QString::fromLatin1(c.right)};
        EXPECT_EQ(left > right, c.greater);
        EXPECT_EQ(left == right, c.equal);
        EXPECT_EQ(left >= right, c.greater || c.equal);
        EXPECT_EQ(left <= right, !c.greater);
        EXPECT_EQ(left < right, !(c.greater || c.equal));
    }
}
