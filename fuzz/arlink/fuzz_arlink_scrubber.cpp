// The command log's password scrubber: any passwords, any text. A password without '*' never
// survives masking or scrubbing (one made of '*' may meet the placeholder itself), and scrubbing
// leaves words of the masked text joined by single blanks.
//
// Input layout: lines separated by line feeds; the first byte tells how many of the first lines
// are passwords (0 to 3), the rest is the text.
#include "arlink/password_scrubber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t count = data[0] % 4;
    std::vector<std::string> lines(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '\n' && lines.size() <= count) {
            lines.emplace_back();
        } else {
            lines.back() += static_cast<char>(data[i]);
        }
    }
    if (lines.size() <= count) {
        return 0;
    }
    const std::vector<std::string> passwords(lines.begin(),
                                             lines.begin() + static_cast<std::ptrdiff_t>(count));
    const std::string& text = lines.back();

    const arlink::password_scrubber scrubber(passwords);
    const std::string masked = scrubber.mask(text);
    const std::string scrubbed = scrubber.scrub(text);
    bool edgeBlank = false;
    for (const std::string& password : passwords) {
        if (!password.empty() && password.find('*') == std::string::npos) {
            check(masked.find(password) == std::string::npos);
            check(scrubbed.find(password) == std::string::npos);
        }
        edgeBlank = edgeBlank || (!password.empty() && (password.front() == ' ' || password.back() == ' '));
    }
    // A password that starts or ends with a blank takes that blank into its placeholder.
    if (!edgeBlank) {
        check(scrubbed.empty() || scrubbed.back() == ' ');
        check(scrubbed.find("  ") == std::string::npos);
    }
    return 0;
}
