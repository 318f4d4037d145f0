#pragma once

#include <QMap>
#include <QString>

#include <cstdint>

namespace kelda {

class Event;

// Numbers the requests of one controller and remembers, per receiver, the number under which the
// answer is expected, so that late and foreign answers are told apart from the current one.
class SequenceMap {
public:
    // Numbers run 0 .. 0xFFFFFFFE and wrap to 0; 0xFFFFFFFF is never issued.
    static constexpr uint32_t LAST_SEQ = 0xFFFFFFFEu;

    // Controllers start at 0; another first number lets the wrap be checked without four billion calls.
    explicit SequenceMap(uint32_t firstSeq = 0) : m_counter(firstSeq) {}

    uint32_t nextSeq();
    uint32_t getSeq(const QString& receiver, bool clear);
    bool matchSeq(const Event& rspOrAck);

private:
    uint32_t m_counter;
    QMap<QString, uint32_t> m_seqMap;
};

} // namespace kelda
