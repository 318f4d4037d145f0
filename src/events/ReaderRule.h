#pragma once

#include <QString>

namespace kelda::detail {

// The status an enable response goes out with. A "SUCCESS" that hands over no packet reader would leave
// its requester waiting for data it can never read: it becomes "FAIL", with one ERROR line naming the
// event. Any other status passes unchanged.
QString readerRuleStatus(const char* eventName, const QString& status, bool hasReader);

} // namespace kelda::detail
