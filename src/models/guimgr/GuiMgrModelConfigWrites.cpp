// The queue of the masks sections', the display tab's and the start's configuration writes, and the
// helpers the three masks sections share.

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "models/guimgr/GuiMgrModel.h"

#include <algorithm>

namespace kelda {

namespace {

// Lets one configuration write at a time travel to the configuration manager. queueConfigWrite
// stores a change under a sequence number, sendNextConfigWrite applies it to a copy of the
// configuration and sends that copy, and an answer or a time-out ends the write and starts the
// next. Writes that need no sending or ran out of time are answered by the model itself with the
// same response event, so a writer waits for one kind of answer. The remaining functions decode
// radar slots and hold back events by name for replay.
const char* const CONFIG_MGR = "ConfigMgr";
constexpr int MASK_QUEUE_CAPACITY = 8;
// Answers that never come are not remembered for ever.
constexpr size_t GIVEN_UP_CAPACITY = 8;

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

} // namespace

// A false from the change becomes NotPossible and so a failed answer; a change that must tell
// "already stored" apart uses the ConfigChange overload.
uint32_t GuiMgrModel::queueConfigWrite(std::function<bool(Config&)> change, const char* reloadEvent,
                                       bool backUpFirst) {
    return queueConfigWrite(
        [change = std::move(change)](Config& config) {
            return change(config) ? ConfigChange::Made : ConfigChange::NotPossible;
        },
        reloadEvent, backUpFirst);
}

// The number returned is what cancelConfigWrite and isConfigRspFor take. With nothing in flight
// the change runs inside this call, so the answer to a refused change is raised before the caller
// has the number. The reloadEvent pointer is kept as it is until the write ends, perhaps after its
// time-out, so it must stay valid that long, as a string literal does.
uint32_t GuiMgrModel::queueConfigWrite(std::function<ConfigChange(Config&)> change, const char* reloadEvent,
                                       bool backUpFirst) {
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    m_configWrites.push_back({seq, std::move(change), reloadEvent, backUpFirst});
    if (!m_configWriteInFlight) {
        sendNextConfigWrite();
    }
    return seq;
}

// Reaches only writes still waiting. One already sent has left the queue and runs to its answer or
// time-out; a cancelled one gets no answer at all.
void GuiMgrModel::cancelConfigWrite(uint32_t seq) {
    for (auto it = m_configWrites.begin(); it != m_configWrites.end(); ++it) {
        if (it->seq == seq) {
            m_configWrites.erase(it);
            return;
        }
    }
}

// Goes on until one write is sent or the queue is empty. With an already stored, an impossible and
// a real change waiting, the first is answered with success, the second with failure, and the
// third is sent and ends the loop.
void GuiMgrModel::sendNextConfigWrite() {
    while (!m_configWriteInFlight && !m_configWrites.empty()) {
        ConfigWrite write = std::move(m_configWrites.front());
        m_configWrites.pop_front();
        // Taken only now: the copy holds every write answered before this one.
        auto copy = std::make_shared<Config>(*Config::getInstance());
        const ConfigChange outcome = write.change(*copy);
        if (outcome != ConfigChange::Made) {
            // A null reason means success: the configuration already is as the writer wants it.
            answerConfigWrite(write.seq, outcome == ConfigChange::AlreadyStored ? nullptr : REASON_STATE);
            continue;
        }
        ConfigMgrUpdateReq request(copy, write.backUpFirst);
        // Sent under the number given at queueing, by which onConfigWriteRsp recognises the
        // answer.
        m_ctrl->send(request, QString::fromLatin1(CONFIG_MGR), m_ctrl->getName(), write.seq);
        m_configWriteInFlight = true;
        m_configWriteSeq = write.seq;
        m_configWriteReload = write.reloadEvent;
        m_configWriteTimer.start(m_configWriteTimeoutMs, false, 0);
    }
}

// Raises the answer with the model as its own sender. isConfigRspFor accepts that sender, while
// onConfigWriteRsp passes over it, so an answer made here cannot end the write that is in flight.
void GuiMgrModel::answerConfigWrite(uint32_t seq, const char* reason) {
    if (reason != nullptr) {
        Log::getInstance().print(WARN, UI, "%s: configuration write %u not done (%s)",
                                 local(getId()).constData(), seq, reason);
    }
    ConfigMgrUpdateRsp response(reason != nullptr ? STATUS_FAIL : STATUS_SUCCESS,
                                reason != nullptr ? reason : REASON_NONE, getId());
    response.setSender(getId());
    response.setReceiver(getId());
    response.setSeq(seq);
    m_ctrl->raise(response, false);
}

// Looks at the status only; whether the answer belongs to the section's own write is for
// isConfigRspFor to tell beforehand.
void GuiMgrModel::onMaskConfigRsp(const char* successEvent, const char* failEvent, const char* failText) {
    const ConfigMgrUpdateRsp response = Event::FromVariant<ConfigMgrUpdateRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        m_ctrl->raise(QString::fromLatin1(successEvent));
        return;
    }
    sendDialogToSelf(QStringLiteral("Config Error"), QString::fromLatin1(failText),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->raise(QString::fromLatin1(failEvent));
}

bool GuiMgrModel::isConfigRspFor(uint32_t seq) const {
    bool ok = false;
    const ConfigMgrUpdateRsp response = Event::FromVariant<ConfigMgrUpdateRsp>(scxmlEvent(), &ok);
    return ok && response.getSeq() == seq &&
           (response.getSender() == QLatin1String(CONFIG_MGR) || response.getSender() == getId());
}

// Ends the write in flight whether it succeeded or failed. Late answers are sorted out first: if
// write 7 timed out and 8 is in flight, an answer to 7 removes its entry and raises its reload
// event, while 8 and its timer carry on.
void GuiMgrModel::onConfigWriteRsp() {
    bool ok = false;
    const ConfigMgrUpdateRsp response = Event::FromVariant<ConfigMgrUpdateRsp>(scxmlEvent(), &ok);
    if (!ok || response.getSender() != QLatin1String(CONFIG_MGR)) {
        return;
    }
    const uint32_t seq = response.getSeq();
    const auto givenUp = std::find_if(m_configWritesGivenUp.begin(), m_configWritesGivenUp.end(),
                                      [seq](const auto& write) { return write.first == seq; });
    if (givenUp != m_configWritesGivenUp.end()) {
        // Copied out first, as erasing the entry makes the iterator invalid.
        const char* reloadEvent = givenUp->second;
        m_configWritesGivenUp.erase(givenUp);
        // Its section has dropped the change from its list, but the configuration holds it now: that list
        // is read again from what is stored, so it shows it and the next add takes a free index. The
        // other section's list never held the change, and an edit there must not be cancelled for it.
        Log::getInstance().print(WARN, UI, "%s: configuration write %u answered after its time-out (%s)",
                                 local(getId()).constData(), seq, local(response.getStatus()).constData());
        if (reloadEvent) {
            m_ctrl->raise(QString::fromLatin1(reloadEvent));
        }
        return;
    }
    // An answer to some other request, or a second one to a finished write, must not release the
    // queue.
    if (!m_configWriteInFlight || response.getSeq() != m_configWriteSeq) {
        return;
    }
    // Cleared before the next send, whose loop does not run while the flag is set.
    m_configWriteInFlight = false;
    m_configWriteTimer.stop();
    sendNextConfigWrite();
}

bool GuiMgrModel::isConfigWriteTimeoutCurrent() const {
    return Timer::isCurrent(m_configWriteTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onConfigWriteTimeout() {
    if (!m_configWriteInFlight) {
        return;
    }
    m_configWriteInFlight = false;
    // The writer is told once; an answer that still comes only has the lists read again.
    if (m_configWritesGivenUp.size() >= GIVEN_UP_CAPACITY) {
        // The oldest entry makes room; an answer to that write would then match nothing and be
        // ignored.
        m_configWritesGivenUp.pop_front();
    }
    // The sequence number and reload event are noted before sendNextConfigWrite can overwrite both
    // members.
    m_configWritesGivenUp.emplace_back(m_configWriteSeq, m_configWriteReload);
    answerConfigWrite(m_configWriteSeq, REASON_TIMEOUT);
    sendNextConfigWrite();
}

// Drops everything without answering, so writers still waiting hear nothing. A late answer from
// before finds neither an entry nor a write in flight and is ignored.
void GuiMgrModel::clearConfigWrites() {
    m_configWrites.clear();
    m_configWritesGivenUp.clear();
    m_configWriteInFlight = false;
    m_configWriteReload = nullptr;
    m_configWriteTimer.stop();
}

// Gives the slot of the current radar or scan event, or -1 for another event, a failed decode or a
// slot outside 0 to NUM_SLOTS - 1.
int GuiMgrModel::indicatedRadarSlot() const {
    const QString name = scxmlEvent().name();
    bool ok = false;
    int32_t slot = -1;
    if (name == QLatin1String("GuiRadarConnectedInd")) {
        slot = Event::FromVariant<GuiRadarConnectedInd>(scxmlEvent(), &ok).getIndex();
    } else if (name == QLatin1String("GuiRadarDisconnectedInd")) {
        slot = Event::FromVariant<GuiRadarDisconnectedInd>(scxmlEvent(), &ok).getIndex();
    } else if (name == QLatin1String("GuiScanStartedInd")) {
        slot = Event::FromVariant<GuiScanStartedInd>(scxmlEvent(), &ok).getIndex();
    } else if (name == QLatin1String("GuiScanStoppedInd")) {
        slot = Event::FromVariant<GuiScanStoppedInd>(scxmlEvent(), &ok).getIndex();
    }
    if (!ok || slot < 0 || slot >= NUM_SLOTS) {
        return -1;
    }
    Log::getInstance().print(TRACE, UI, "%s: %s[%d]", local(getId()).constData(), local(name).constData(),
                             slot);
    return slot;
}

// Keeps the event's name alone, so data it carries is gone when popMaskEvents raises it again.
// With eight names waiting, a ninth is dropped.
void GuiMgrModel::deferMaskEvent(QStringList& queue) {
    const QString name = scxmlEvent().name();
    if (queue.size() >= MASK_QUEUE_CAPACITY) {
        Log::getInstance().print(WARN, UI, "%s: %s dropped, %d already deferred", local(getId()).constData(),
                                 local(name).constData(), static_cast<int>(queue.size()));
        return;
    }
    queue << name;
    Log::getInstance().print(INFO, GENERIC, "pushEvent: pushed %s", local(name).constData());
}

void GuiMgrModel::popMaskEvents(QStringList& queue, const char* loadAlias) {
    // Copied and cleared before raising, so an event deferred again meanwhile lands in an empty
    // queue and does not disturb this loop.
    const QStringList names = queue;
    queue.clear();
    for (const QString& name : names) {
        // A deferred load indication comes back under the section's own alias, the others under
        // their own names and in the order they came.
        m_ctrl->raise(name == QLatin1String("ConfigMgrLoadInd") ? QString::fromLatin1(loadAlias) : name);
    }
}

} // namespace kelda
