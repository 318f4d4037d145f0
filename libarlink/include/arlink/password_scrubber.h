#pragma once

#include "arlink/arlink_export.h"

#include <sstream>
#include <string>
#include <vector>

namespace arlink {

// Keeps the radar's role passwords out of the command log. The passwords are handed in at run time
// by the caller (who reads them from its credential folder); none is built into the library.
class ARLINK_API password_scrubber {
public:
    password_scrubber() = default;
    explicit password_scrubber(std::vector<std::string> passwords);

    // Empty passwords are dropped: they would match everywhere.
    void set_passwords(std::vector<std::string> passwords);
    bool empty() const { return m_passwords.empty(); }

    // Every occurrence of a password becomes "****", whatever characters surround it.
    std::string mask(const std::string& text) const;
    // The form of a logged command: masked, then cut at blanks and joined again with one blank
    // after every word, the last one included.
    std::string scrub(const std::string& text) const;

private:
    // Longest first, so a password that contains another is replaced whole.
    std::vector<std::string> m_passwords;
};

// Writes the non-empty pieces of text between delimiters to output, in order. Only the delimiter
// separates: tabs, CR and LF stay inside the pieces.
template <typename Output> void split(const std::string& text, char delimiter, Output output) {
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, delimiter)) {
        if (!piece.empty()) {
            *output++ = piece;
        }
    }
}

} // namespace arlink
