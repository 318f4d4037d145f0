#pragma once

#include <cstddef>
#include <string>

namespace arlink {

// Collects the pieces of one command reply. A reply is complete only when its last line is exactly
// a two-letter code followed by CR LF; a piece that merely ends in a line end is not the end.
class reply_gatherer {
public:
    // Replies are short texts; anything longer than this is a radar that never ends its reply.
    static constexpr std::size_t max_reply = 1024 * 1024;

    void append(const char* bytes, std::size_t count);
    bool complete() const { return m_complete; }
    bool overflowed() const { return m_text.size() > max_reply; }
    // The two letters of the last line; empty until the reply is complete.
    std::string code() const;
    const std::string& text() const { return m_text; }

    static bool endsWithCodeLine(const std::string& text);

private:
    std::string m_text;
    bool m_complete = false;
};

} // namespace arlink
