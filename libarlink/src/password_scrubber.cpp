/*
 * Replaces known passwords in a text with a fixed mask. set_passwords prepares the list in the
 * order mask relies on, and scrub masks both before and after it rebuilds the text word by word.
 */
#include "arlink/password_scrubber.h"

#include <algorithm>
#include <iterator>

namespace arlink {

namespace {
const char* const hidden = "****";
}

password_scrubber::password_scrubber(std::vector<std::string> passwords) {
    set_passwords(std::move(passwords));
}

void password_scrubber::set_passwords(std::vector<std::string> passwords) {
    // An empty word would match at every position without moving mask forward, so its loop would
    // never end.
    passwords.erase(std::remove(passwords.begin(), passwords.end(), std::string()), passwords.end());
    // Longest first: with abc and ab, the text abcd becomes ****d and not ****cd.
    std::stable_sort(passwords.begin(), passwords.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    m_passwords = std::move(passwords);
}

std::string password_scrubber::mask(const std::string& text) const {
    if (m_passwords.empty()) {
        return text;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto found = std::find_if(m_passwords.begin(), m_passwords.end(), [&](const std::string& word) {
            return text.compare(at, word.size(), word) == 0;
        });
        if (found != m_passwords.end()) {
            out += hidden;
            at += found->size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string password_scrubber::scrub(const std::string& text) const {
    std::vector<std::string> words;
    split(mask(text), ' ', std::back_inserter(words));
    std::string out;
    for (const std::string& word : words) {
        // Each word gets a blank after it, the last one included.
        out += word;
        out += ' ';
    }
    // Collapsing blanks can turn a near miss ("a  b") into a password with a blank in it ("a b").
    return mask(out);
}

} // namespace arlink
