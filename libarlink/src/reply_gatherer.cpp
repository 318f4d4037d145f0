#include "arlink/reply_gatherer.h"

namespace arlink {

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool reply_gatherer::endsWithCodeLine(const std::string& text) {
    const std::size_t n = text.size();
    if (n < 4 || text[n - 2] != '\r' || text[n - 1] != '\n') {
        return false;
    }
    if (!isLetter(text[n - 4]) || !isLetter(text[n - 3])) {
        return false;
    }
    // The code has to be a line of its own, not the tail of a longer line.
    return n == 4 || text[n - 5] == '\n';
}

void reply_gatherer::append(const char* bytes, std::size_t count) {
    if (m_complete || count == 0) {
        return;
    }
    m_text.append(bytes, count);
    m_complete = endsWithCodeLine(m_text);
}

std::string reply_gatherer::code() const {
    if (!m_complete) {
        return std::string();
    }
    return m_text.substr(m_text.size() - 4, 2);
}

} // namespace arlink
