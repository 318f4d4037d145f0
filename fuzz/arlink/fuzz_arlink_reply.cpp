// Feeds arbitrary reply bytes to the command reply gatherer in arbitrary pieces: the first input
// byte sets the largest piece. A reply may only count as complete when it ends in a code line.
// The same text as a serial query's reply must give a device name that is a plain file name.

#include "arlink/arlink_interface.h"
#include "arlink/file_handler.h"
#include "arlink/reply_gatherer.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t maxPiece = 1 + data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    arlink::reply_gatherer gatherer;
    std::size_t at = 0;
    while (at < length && !gatherer.complete()) {
        const std::size_t piece = std::min(maxPiece, length - at);
        gatherer.append(text + at, piece);
        at += piece;
    }
    if (gatherer.complete()) {
        const std::string& reply = gatherer.text();
        const std::size_t n = reply.size();
        if (n < 4 || reply[n - 2] != '\r' || reply[n - 1] != '\n' || gatherer.code().size() != 2 ||
            (n > 4 && reply[n - 5] != '\n') || reply.compare(0, n, text, n) != 0) {
            std::abort();
        }
    } else if (!gatherer.code().empty()) {
        std::abort();
    }
    const std::string name =
        arlink::arlink_interface::deviceNameFromReply(arlink::KELDA_OK, std::string(text, length));
    if (name != "NO-SERIAL" && (name.compare(0, 6, "KELDA-") != 0 || !arlink::isPlainFileName(name))) {
        std::abort();
    }
    return 0;
}
