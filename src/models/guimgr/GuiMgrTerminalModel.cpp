/*
 * Turns typed commands and script files into requests to the selected slot's radar manager, and
 * the replies into terminal output. termCmdAccept and termRadarSelectAccept raise events that
 * onCmdEntered and onRadarSelect decode again. sendCmd notes the sequence number and slot that
 * takeCmdRsp later checks a reply against, so one command is awaited at a time. A script uses the
 * same path step by step: onCmdRsp raises TermCmdDone, and onScriptCmdDone moves on to the next
 * command or the end. The history and the requests hold real passwords, while typed commands,
 * script commands and replies are masked before they are shown.
 */
#include "models/guimgr/GuiMgrTerminalModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "common/Utilities.h"
#include "config/Config.h"
#include "events/RadarMgrCmdReq.h"
#include "events/RadarMgrCmdRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrDisconnectInd.h"
#include "models/radarmgr/RadarProgram.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace kelda {

namespace {

const QString RADAR_MGR_BASE = QStringLiteral("RadarMgr");
const QString RADAR_ORV_MGR_BASE = QStringLiteral("RadarOrvMgr");
const QString SCRIPT_PREFIX = QStringLiteral("SCRIPT: ");
const QString RESET_COMMAND = QStringLiteral("RESET:PARAMETERS");
// Put into m_cmdSeq once a reply has been taken. m_cmdSeq starts at 0 rather than at this value,
// so takeCmdRsp also tests m_cmdSlot, which is -1 until the first sendCmd.
constexpr uint32_t NO_REPLY_AWAITED = 0xFFFFFFFFu;

// Sender of the current chart event, whatever its class.
template <typename T> QString senderOf(const QScxmlEvent& e) {
    return Event::FromVariant<T>(e).getSender();
}

} // namespace

GuiMgrTerminalModel::GuiMgrTerminalModel(Controller* ctrl) : m_ctrl(ctrl) {
    // Checked in debug builds only. m_ctrl is used without a further test and is not owned here,
    // so the controller must outlive the model.
    Q_ASSERT(ctrl);
}

void GuiMgrTerminalModel::termCmdAccept(const QString& typed) {
    // A recalled command comes back masked: the passwords it is sent with are the ones it was typed with.
    std::optional<QString> unmasked = typed;
    // An index equal to the history's size means that no entry is being recalled, and the text is
    // then taken as typed.
    if (m_cmdHistoryIndex < m_cmdHistory.size()) {
        unmasked = unmaskRecall(typed, m_cmdHistory.at(m_cmdHistoryIndex));
    }
    if (!unmasked) {
        Log::getInstance().print(TRACE, UI, "Command Entered: %s", masked(typed).toUtf8().constData());
        // A command whose password is lost is kept out of the history. Its event carries the flag
        // that makes onCmdEntered show it without sending it.
        m_cmdHistoryIndex = m_cmdHistory.size();
        TermCmdEntered e(typed, true);
        m_ctrl->raise(e);
        return;
    }
    const QString cmd = *unmasked;
    Log::getInstance().print(TRACE, UI, "Command Entered: %s", masked(cmd).toUtf8().constData());
    // An empty command is not stored, but its event is still raised and onCmdEntered shows an
    // empty line for it.
    if (!cmd.isEmpty()) {
        if (m_cmdHistory.size() >= HISTORY_SIZE) {
            m_cmdHistory.removeFirst();
        }
        // As typed, in memory only: shown masked, sent as it is.
        m_cmdHistory.append(cmd);
        // One past the newest entry: with 3 entries the index is 3, and the next getPrevCmd steps
        // to entry 2, the command just entered.
        m_cmdHistoryIndex = m_cmdHistory.size();
    }
    TermCmdEntered e(cmd);
    m_ctrl->raise(e);
}

void GuiMgrTerminalModel::termRadarSelectAccept(int radarIdx) {
    TermRadarRadioSel e(radarIdx);
    m_ctrl->raise(e);
}

// Steps towards the oldest entry and stays there: with 3 entries and the index at 3, four calls
// read entries 2, 1, 0 and 0. The index stays on the entry shown, which is how termCmdAccept finds
// the real text behind the masked one.
QString GuiMgrTerminalModel::getPrevCmd() {
    if (m_cmdHistory.isEmpty()) {
        return {};
    }
    if (m_cmdHistoryIndex > 0) {
        --m_cmdHistoryIndex;
    }
    m_cmdHistoryIndex = qMin(m_cmdHistoryIndex, int32_t(m_cmdHistory.size()) - 1);
    return masked(m_cmdHistory.at(m_cmdHistoryIndex));
}

QString GuiMgrTerminalModel::getNextCmd() {
    if (m_cmdHistory.isEmpty()) {
        return {};
    }
    ++m_cmdHistoryIndex;
    if (m_cmdHistoryIndex < m_cmdHistory.size()) {
        return masked(m_cmdHistory.at(m_cmdHistoryIndex));
    }
    // Brought back to the size so that repeated calls do not run on: with 3 entries and the index
    // at 2, two calls both return empty text and leave it at 3, and getPrevCmd then gives entry 2.
    m_cmdHistoryIndex = m_cmdHistory.size();
    return {};
}

void GuiMgrTerminalModel::logState() {
    Log::getInstance().logState(TRACE, UI, getId(), m_ctrl);
}

void GuiMgrTerminalModel::traceEvent() const {
    Log::getInstance().print(TRACE, UI, "%s: %s", getId().toLocal8Bit().constData(),
                             scxmlEvent().name().toLocal8Bit().constData());
}

void GuiMgrTerminalModel::enterMainRegion() {
    logState();
    // The count and the states are reset together because onRadarGone relies on the count to tell
    // whether another slot can take over.
    m_numRadarsEnabled = 0;
    m_radarState.fill(NOT_AVAILABLE);
}

int GuiMgrTerminalModel::senderSlot() const {
    const QScxmlEvent& e = scxmlEvent();
    const QString name = e.name();
    QString sender;
    // The sender is read through the event's own class, so the event name has to pick the class
    // first. Another event that should pass isRadarSlot needs its branch here.
    if (name == QLatin1String("RadarMgrConnectInd")) {
        sender = senderOf<RadarMgrConnectInd>(e);
    } else if (name == QLatin1String("RadarMgrDisconnectInd")) {
        sender = senderOf<RadarMgrDisconnectInd>(e);
    } else if (name == QLatin1String("RadarMgrConnLostInd")) {
        sender = senderOf<RadarMgrConnLostInd>(e);
    } else if (name == QLatin1String("RadarMgrCmdRsp")) {
        sender = senderOf<RadarMgrCmdRsp>(e);
    } else {
        return -1;
    }
    const QString& base = isRadarOrvMgr(sender) ? RADAR_ORV_MGR_BASE : RADAR_MGR_BASE;
    const unsigned slot = instanceIndex(base, sender);
    // Only the exact name of a slot's manager counts: "RadarMgr07" or "RadarMgr9" is nobody's.
    if (slot >= unsigned(SLOTS) || instanceName(base, slot) != sender) {
        return -1;
    }
    return int(slot);
}

// Has to hold before onFirstRadarAvailable, onRadarAvailable and onRadarGone run: they use
// senderSlot() as an index into m_radarState without testing for -1.
bool GuiMgrTerminalModel::isRadarSlot() const {
    if (senderSlot() >= 0) {
        return true;
    }
    Log::getInstance().print(WARN, UI, "%s: %s from an unknown sender dropped",
                             getId().toLocal8Bit().constData(),
                             scxmlEvent().name().toLocal8Bit().constData());
    return false;
}

// A condition with a side effect: a match clears m_cmdSeq, so asking twice about the same reply
// gives true and then false. Both slot and number must fit. If 7 went to slot 1, a reply 7 from
// slot 2 is refused, and once sendCmd has issued 8, a late 7 is refused too.
bool GuiMgrTerminalModel::takeCmdRsp() {
    // Before the first command no slot is awaited: a reply then is nobody's, whatever its number.
    if (m_cmdSeq == NO_REPLY_AWAITED || m_cmdSlot < 0 || senderSlot() != m_cmdSlot) {
        return false;
    }
    const RadarMgrCmdRsp rsp = Event::FromVariant<RadarMgrCmdRsp>(scxmlEvent());
    if (rsp.getSeq() != m_cmdSeq) {
        return false;
    }
    m_cmdSeq = NO_REPLY_AWAITED;
    return true;
}

int GuiMgrTerminalModel::selectedSlot() const {
    for (int slot = 0; slot < SLOTS; ++slot) {
        if (m_radarState[size_t(slot)] == SELECTED) {
            return slot;
        }
    }
    // Also the answer when no slot is selected, so a caller cannot tell that case from slot 0
    // being selected.
    return 0;
}

void GuiMgrTerminalModel::onFirstRadarAvailable() {
    traceEvent();
    const int slot = senderSlot();
    // The passwords that masked() and unmaskRecall work with are replaced only here and in
    // onRadarAvailable, so a changed configuration counts from the next radar that becomes
    // available.
    m_passwords = RadarPasswords::load();
    m_radarState[size_t(slot)] = SELECTED;
    ++m_numRadarsEnabled;
    emit termRadarEnable(slot);
    emit termRadarSelect(slot, isRadarOrvMgr(senderOf<RadarMgrConnectInd>(scxmlEvent())));
}

void GuiMgrTerminalModel::onRadarAvailable() {
    traceEvent();
    const int slot = senderSlot();
    // A repeated connect indication from a slot already counted must not raise m_numRadarsEnabled
    // again or turn SELECTED back into AVAILABLE.
    if (m_radarState[size_t(slot)] != NOT_AVAILABLE) {
        return;
    }
    m_passwords = RadarPasswords::load();
    m_radarState[size_t(slot)] = AVAILABLE;
    ++m_numRadarsEnabled;
    emit termRadarEnable(slot);
}

void GuiMgrTerminalModel::onRadarGone() {
    traceEvent();
    const int slot = senderSlot();
    // Read before the slot is overwritten, as it decides below whether a new selection is needed.
    const int32_t state = m_radarState[size_t(slot)];
    // A second indication for the same loss stops here, so the count is not taken down twice.
    if (state == NOT_AVAILABLE) {
        return;
    }
    m_radarState[size_t(slot)] = NOT_AVAILABLE;
    --m_numRadarsEnabled;
    emit termRadarDisable(slot);
    if (state != SELECTED) {
        return;
    }
    // The lowest available slot takes over: states {0, 2, 1, 1} that lose slot 1 become {0, 0, 2,
    // 1}, and slot 2 is announced as selected.
    if (m_numRadarsEnabled > 0) {
        int next = 0;
        for (int s = 0; s < SLOTS; ++s) {
            if (m_radarState[size_t(s)] == AVAILABLE) {
                next = s;
                break;
            }
        }
        m_radarState[size_t(next)] = SELECTED;
        emit termRadarSelect(next, isOrvelRadar(uint32_t(next)));
    } else {
        m_ctrl->raise(QStringLiteral("TermAllRadarsDisabled"));
    }
}

void GuiMgrTerminalModel::onAllRadarsDisabled() {
    traceEvent();
    emit termRadarsDisconnected();
}

void GuiMgrTerminalModel::onRadarSelect() {
    traceEvent();
    const int32_t wanted = Event::FromVariant<TermRadarRadioSel>(scxmlEvent()).getRadarIdx();
    // The view offers only available slots; anything else is refused here too.
    if (wanted < 0 || wanted >= SLOTS || m_radarState[size_t(wanted)] == NOT_AVAILABLE) {
        Log::getInstance().print(WARN, UI, "%s: TermRadarRadioSel for slot %d, which has no radar",
                                 getId().toLocal8Bit().constData(), int(wanted));
        return;
    }
    // The old selection is dropped first, so choosing the slot that is already selected leaves it
    // SELECTED; in the reverse order it would end as AVAILABLE.
    m_radarState[size_t(selectedSlot())] = AVAILABLE;
    m_radarState[size_t(wanted)] = SELECTED;
    emit termRadarSelect(wanted, isOrvelRadar(uint32_t(wanted)));
}

void GuiMgrTerminalModel::onCmdRsp() {
    const RadarMgrCmdRsp rsp = Event::FromVariant<RadarMgrCmdRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), rsp);
    const int slot = senderSlot();
    // Kept for onScriptCmdDone, which runs on a later event and no longer has the reply at hand.
    m_lastReplyOk = rsp.getStatus() == QLatin1String(STATUS_SUCCESS);
    if (m_lastReplyOk) {
        // A successful reply may come without a status vector; nothing is shown then, but the
        // command still counts as done.
        if (const auto& replies = rsp.getStatusVec()) {
            for (const RadarCmdStatus& reply : *replies) {
                output(masked(reply.reply), slot);
            }
        }
    } else {
        output(QStringLiteral("COMMAND RESPONSE ERROR"), slot);
    }
    // Raised for success and failure alike, since a script waits for this event before it goes on.
    m_ctrl->raise(QStringLiteral("TermCmdDone"));
}

void GuiMgrTerminalModel::onExecuteScript() {
    traceEvent();
    // A failed load leaves an empty list. The reset is sent all the same, and sendScriptCmd
    // reports the empty script once the reset has been answered.
    loadScript();
    m_scriptCmdIndex = 0;
    const int slot = selectedSlot();
    output(RESET_COMMAND, slot);
    // While this is set, sendScriptCmd returns without sending and onScriptCmdDone takes the next
    // reply as the reset's.
    m_scriptResetPending = true;
    sendCmd(RESET_COMMAND, slot);
}

void GuiMgrTerminalModel::onCmdEntered() {
    traceEvent();
    const TermCmdEntered entered = Event::FromVariant<TermCmdEntered>(scxmlEvent());
    const QString cmd = entered.getCmdInput();
    const int slot = selectedSlot();
    const QString shown = masked(cmd);
    Log::getInstance().print(TRACE, UI, "------ TermCmdEntered: %s: %d", shown.toUtf8().constData(), slot);
    // The echo comes before the checks, so refused and empty input appears on the page as well.
    output(shown, slot);
    if (entered.getPasswordLost()) {
        // The mask itself would reach the radar as its password.
        output(QStringLiteral("NOT SENT: THE PASSWORD MUST BE TYPED AGAIN"), slot);
        return;
    }
    if (cmd.isEmpty()) {
        return;
    }
    // Text with the script prefix does not go to the radar as a command: it either starts a script
    // or ends in INVALID SCRIPT below.
    if (!cmd.startsWith(SCRIPT_PREFIX)) {
        sendCmd(cmd, slot);
        return;
    }
    // Scripts are text-command sequences: a Brenvo radar takes none.
    if (cmd.endsWith(QLatin1String(".txt")) && !isOrvelRadar(uint32_t(slot))) {
        // "SCRIPT: /tmp/a.txt" leaves "/tmp/a.txt" after the 8 characters of the prefix. The path
        // is kept in the member because loadScript reads it when the raised event is handled.
        m_scriptPath = cmd.mid(SCRIPT_PREFIX.size());
        const QFileInfo file(m_scriptPath);
        if (file.exists() && file.isFile()) {
            m_ctrl->raise(QStringLiteral("TermExecuteScript"));
            return;
        }
    }
    // Reached when the name does not end in lower-case ".txt", when isOrvelRadar holds for the
    // slot, or when the path is not an existing file.
    output(QStringLiteral("INVALID SCRIPT"), slot);
}

void GuiMgrTerminalModel::sendScriptCmd() {
    logState();
    if (m_scriptResetPending) {
        return; // the first command waits for the reset's reply
    }
    const int slot = selectedSlot();
    if (m_scriptCmdList.isEmpty()) {
        output(QStringLiteral("EMPTY SCRIPT"), slot);
        m_ctrl->raise(QStringLiteral("TermScriptDone"));
        return;
    }
    // The index is in range because the list is not empty here and onScriptCmdDone asks for a next
    // command only while the index is below the list's size.
    const QString cmd = m_scriptCmdList.at(int(m_scriptCmdIndex));
    Log::getInstance().print(TRACE, UI, "m_scriptCmdList[%u]=%s", m_scriptCmdIndex,
                             masked(cmd).toUtf8().constData());
    output(masked(cmd), slot);
    sendCmd(cmd, slot);
}

// The reset's reply does not move the index. With two commands, the reset leads to command 0, its
// reply moves the index to 1 and leads to command 1, and the reply to that moves it to 2 and ends
// the script.
void GuiMgrTerminalModel::onScriptCmdDone() {
    if (m_scriptResetPending) {
        // Cleared before the next event is raised, or sendScriptCmd would go on waiting for the
        // reset.
        m_scriptResetPending = false;
        Log::getInstance().print(TRACE, UI, "------ TermCmdDone: %s", RESET_COMMAND.toUtf8().constData());
        if (!m_lastReplyOk) {
            // Commands meant for reset parameters must not run on top of whatever the radar holds.
            output(QStringLiteral("SCRIPT STOPPED"), selectedSlot());
            m_ctrl->raise(QStringLiteral("TermScriptDone"));
        } else {
            m_ctrl->raise(QStringLiteral("TermScriptNextCmd"));
        }
        return;
    }
    Log::getInstance().print(TRACE, UI, "------ TermCmdDone: %u", m_scriptCmdIndex);
    ++m_scriptCmdIndex;
    m_ctrl->raise(m_scriptCmdIndex < uint32_t(m_scriptCmdList.size()) ? QStringLiteral("TermScriptNextCmd")
                                                                      : QStringLiteral("TermScriptDone"));
}

void GuiMgrTerminalModel::sendCmd(const QString& cmd, int slot) {
    const QString receiver =
        instanceName(isOrvelRadar(uint32_t(slot)) ? RADAR_ORV_MGR_BASE : RADAR_MGR_BASE, unsigned(slot));
    auto commands = std::make_shared<RadarMgrCmdReq::StrVec>(1, cmd);
    // Number and slot are noted before the request goes out, so takeCmdRsp has them when the reply
    // comes. They replace those of an earlier command, whose reply is then no longer accepted.
    m_cmdSeq = m_ctrl->getSequenceMap().nextSeq();
    m_cmdSlot = slot;
    RadarMgrCmdReq req(receiver, m_cmdSeq, commands);
    m_ctrl->send(req);
}

void GuiMgrTerminalModel::output(const QString& text, int slot) {
    emit termOutputRsp(text, slot);
}

void GuiMgrTerminalModel::loadScript() {
    // Emptied first, so that a failed load cannot leave the previous script's commands to be run.
    m_scriptCmdList.clear();
    // A script is some dozens of commands; a far larger file, or a pipe in its place, is refused rather
    // than keep the GUI thread reading it.
    constexpr qint64 maxScriptBytes = 256 * 1024;
    QByteArray bytes;
    bool opened = false;
    QString why;
    if (!Utilities::readBoundedFile(m_scriptPath, maxScriptBytes, bytes, opened, why)) {
        Log::getInstance().print(WARN, UI, "Failed to load script file: %s%s%s",
                                 m_scriptPath.toUtf8().constData(), why.isEmpty() ? "" : ": ",
                                 why.toUtf8().constData());
        return;
    }
    QTextStream in(bytes);
    QString line;
    while (in.readLineInto(&line)) {
        Log::getInstance().print(TRACE, UI, "-----------Line: %s", masked(line).toUtf8().constData());
        // Only an empty line or one that begins with "##" is skipped; a line with a single "#", or
        // with spaces before the "##", is kept as a command.
        if (line.isEmpty() || line.startsWith(QLatin1String("##"))) {
            continue;
        }
        m_scriptCmdList.append(line);
    }
}

QString GuiMgrTerminalModel::masked(const QString& text) const {
    return RadarProgram::maskPasswords(text, m_passwords);
}

// Finds the password behind each mask by walking the shown and the original text side by side,
// then puts it back where the edit left the mask alone. If "abc" is a password and "SET abc 1" is
// recalled as "SET **** 1", typing "SET **** 2" returns "SET abc 2".
std::optional<QString> GuiMgrTerminalModel::unmaskRecall(const QString& typed,
                                                         const QString& original) const {
    const QString shown = masked(original);
    if (shown == original) {
        return typed; // nothing was masked: the text reads as it is
    }
    if (typed == shown) {
        return original;
    }
    // Where each mask of the shown text stands, and what it stands for: the shown text is the original
    // with each password replaced by the mask.
    const QString mask = QStringLiteral("****");
    // The text around the masks, one part more than there are masks: "SET **** 1" gives "SET " and
    // " 1".
    const QStringList between = shown.split(mask);
    if (!original.startsWith(between.first())) {
        return std::nullopt;
    }
    struct Masked {
        int at; // in the shown text
        QString real;
    };
    std::vector<Masked> masks;
    // Two positions are needed because a mask and its password can differ in length.
    int shownAt = between.first().size();
    int originalAt = shownAt;
    for (int i = 1; i < between.size(); ++i) {
        const QString& next = between.at(i);
        const bool last = i + 1 == between.size();
        QString real;
        const auto passwords = m_passwords.all();
        std::vector<const QString*> candidates(passwords.begin(), passwords.end());
        candidates.push_back(&mask); // a mask the operator typed in the original stands for itself
        for (const QString* candidate : candidates) {
            // An empty password would match at any position, so it is passed over.
            if (candidate->isEmpty() || original.midRef(originalAt, candidate->size()) != *candidate) {
                continue;
            }
            const QStringRef rest = original.midRef(originalAt + candidate->size());
            // The text that follows settles which password it was: with "ab" and "abc" configured
            // and "SET abc 1" as the original, "ab" leaves "c 1", which is not " 1", so "abc" is
            // taken. The last part has to match to the very end.
            if (last ? rest == next : rest.startsWith(next)) {
                real = *candidate;
                break;
            }
        }
        if (real.isEmpty()) {
            return std::nullopt;
        }
        masks.push_back({shownAt, real});
        // In the example with "abc" both positions start at 4; the shown one moves by 4 + 2 to 10
        // and the original one by 3 + 2 to 9, the ends of their texts.
        shownAt += mask.size() + next.size();
        originalAt += real.size() + next.size();
    }

    // The edit is what lies between the longest common start and end of the shown and the typed text: a
    // mask wholly before or after it is unchanged and stands for its password again; one that reaches into
    // it was edited and stays as typed.
    const int shortest = static_cast<int>(std::min(shown.size(), typed.size()));
    int head = 0;
    while (head < shortest && shown.at(head) == typed.at(head)) {
        ++head;
    }
    int tail = 0;
    // The bound keeps the common start and end from overlapping in the shorter text: "aaa" against
    // "aa" gives a head of 2 and a tail of 0.
    while (tail < shortest - head && shown.at(shown.size() - 1 - tail) == typed.at(typed.size() - 1 - tail)) {
        ++tail;
    }
    QString result = typed;
    // From the end, so that earlier positions still hold.
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
        // The mask ends within the common start, so it stands at the same position in the typed
        // text.
        if (it->at + mask.size() <= head) {
            result.replace(it->at, mask.size(), it->real);
        } else if (it->at >= shown.size() - tail) {
            // Positions in the common end shift by the difference in length: "SET **** 1" typed as
            // "PUT SET **** 1" grows from 10 to 14 characters, so the mask at 4 is found at 8.
            result.replace(it->at - static_cast<int>(shown.size()) + static_cast<int>(typed.size()),
                           mask.size(), it->real);
        }
    }
    // A mask left in the text would reach the radar as a password.
    if (result.contains(mask) && !original.contains(mask)) {
        return std::nullopt;
    }
    return result;
}

} // namespace kelda
