#pragma once

#include <string>

namespace kelda::test {

// Where slot i's fake radar listens: the build's own loopback network (see tests/CMakeLists.txt), host 2 + i.
inline std::string radarHost(unsigned slot) {
    return std::string(VIDARA_TEST_LOOPBACK_NET) + std::to_string(2 + slot);
}

} // namespace kelda::test
