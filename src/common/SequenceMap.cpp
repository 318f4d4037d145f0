/*
 * Issues request numbers and checks answers against them. getSeq() files a new number under the
 * receiver; matchSeq() looks up the sender of an answer and removes the entry once the number
 * fits, so a repeated answer is refused.
 */
#include "common/SequenceMap.h"

#include "common/Log.h"
#include "events/Event.h"

namespace kelda {

uint32_t SequenceMap::nextSeq() {
    const uint32_t seq = m_counter;
    m_counter = (seq == LAST_SEQ) ? 0 : seq + 1;
    return seq;
}

// A second request to the same receiver replaces the first: after 5 and then 6, an answer with 5
// is refused. Clearing drops the expected answers, not the counter.
uint32_t SequenceMap::getSeq(const QString& receiver, bool clear) {
    if (clear) {
        m_seqMap.clear();
    }
    const uint32_t seq = nextSeq();
    m_seqMap.insert(receiver, seq);
    return seq;
}

bool SequenceMap::matchSeq(const Event& rspOrAck) {
    const QString& sender = rspOrAck.getSender();
    const uint32_t seq = rspOrAck.getSeq();
    const auto it = m_seqMap.find(sender);
    if (it == m_seqMap.end()) {
        Log::getInstance().print(WARN, GENERIC, "matchSeq(): event %s (seq=%d) from %s sender not found",
                                 rspOrAck.getName().toLocal8Bit().constData(), static_cast<int>(seq),
                                 sender.toLocal8Bit().constData());
        return false;
    }
    if (it.value() != seq) {
        // The entry stays: the right answer may still come.
        Log::getInstance().print(
            WARN, GENERIC, "matchSeq(): event %s from %s seq (%d) does not match expected (%d)",
            rspOrAck.getName().toLocal8Bit().constData(), sender.toLocal8Bit().constData(),
            static_cast<int>(seq), static_cast<int>(it.value()));
        return false;
    }
    m_seqMap.erase(it);
    return true;
}

} // namespace kelda
