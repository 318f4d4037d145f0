// Two small readers of text a radar sends: the elapsed time of a "SYS:TIME?" reply and the firmware
// version that gates commands. An elapsed time read is a real one, and the version comparison is an
// order: never both ways at once, and each operator agrees with the others.
//
// Input layout: UTF-8 text. All of it is a "SYS:TIME?" reply; split at its first "|", it is two
// versions to compare.

#include "common/Log.h"
#include "models/radarinfo/Version.h"
#include "models/radarmgr/RadarTime.h"

#include <QString>

#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

// "-" is a version never read: it passes every gate, so it compares greater both ways.
const QString UNREAD = QStringLiteral("-");

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No log file is open, so nothing is written; formatting the comparison's DEBUG lines for
    // nothing would still take most of the run.
    kelda::Log::getInstance().setLevel(kelda::INFO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    int64_t day = -1;
    int64_t ms = -1;
    if (const auto elapsed = kelda::RadarTime::parseElapsed(text, &day, &ms)) {
        check(day >= 0 && day <= kelda::RadarTime::MAX_DAYS && ms >= 0 && ms < kelda::RadarTime::MS_PER_DAY);
        check(*elapsed == day * kelda::RadarTime::MS_PER_DAY + ms);
    }

    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        return 0;
    }
    const QString leftText = text.left(bar);
    const QString rightText = text.mid(bar + 1);
    const kelda::Version left(leftText);
    const kelda::Version right(rightText);
    if (leftText != UNREAD && rightText != UNREAD) {
        check(!(left > right && right > left));
    }
    check((left >= right) == (left == right || left > right));
    check((left < right) == !(left >= right));
    check((left <= right) == !(left > right));
    return 0;
}
