#pragma once

#include "controllers/Controller.h"
#include "events/DeclareEvent.h"
#include "models/radarinfo/RadarPasswords.h"

#include <QScxmlCppDataModel>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace kelda {

// The back end of the terminal window and the data model of its chart: raw commands typed by the
// operator and command scripts go to the selected connected radar, and every reply is shown on the
// page of the slot that answered. One instance under the controller "GuiMgr".
class GuiMgrTerminalModel : public QScxmlCppDataModel {
    Q_OBJECT
    Q_SCXML_DATAMODEL
    Q_PROPERTY(QString id READ getId CONSTANT)

public:
    class TermCmdEntered : public Event {
        KELDA_NESTED_EVENT_CLASS(GuiMgrTerminalModel, TermCmdEntered)
        explicit TermCmdEntered(const QString& cmdInput = QString(), bool passwordLost = false)
            : Event(QStringLiteral("TermCmdEntered")), m_cmdInput(cmdInput), m_passwordLost(passwordLost) {}
        const QString& getCmdInput() const { return m_cmdInput; }
        // An edited recall whose masked password cannot be put back: shown, never sent.
        bool getPasswordLost() const { return m_passwordLost; }

    private:
        QString m_cmdInput;
        bool m_passwordLost;
    };
    class TermRadarRadioSel : public Event {
        KELDA_NESTED_EVENT_CLASS(GuiMgrTerminalModel, TermRadarRadioSel)
        explicit TermRadarRadioSel(int32_t radarIdx = 0)
            : Event(QStringLiteral("TermRadarRadioSel")), m_radarIdx(radarIdx) {}
        int32_t getRadarIdx() const { return m_radarIdx; }

    private:
        int32_t m_radarIdx;
    };

    static constexpr int SLOTS = 4;
    static constexpr int HISTORY_SIZE = 100;
    enum RadarState : int32_t { NOT_AVAILABLE = 0, AVAILABLE = 1, SELECTED = 2 };

    explicit GuiMgrTerminalModel(Controller* ctrl);

    QString getId() const { return m_ctrl->getName(); }

    Q_INVOKABLE void termCmdAccept(const QString& typed);
    Q_INVOKABLE void termRadarSelectAccept(int radarIdx);
    Q_INVOKABLE QString getPrevCmd();
    Q_INVOKABLE QString getNextCmd();

    int32_t radarState(int slot) const { return m_radarState.at(size_t(slot)); }
    int32_t numRadarsEnabled() const { return m_numRadarsEnabled; }
    const QStringList& history() const { return m_cmdHistory; }

signals:
    void openTerm();
    void closeTerm();
    void termRadarEnable(int radarIdx);
    void termRadarDisable(int radarIdx);
    void termRadarSelect(int radarIdx, bool isOrvel);
    void termRadarsDisconnected();
    void termOutputRsp(QString outputStr, int radarIdx);

protected:
    // ---- Chart actions and conditions.
    void logState();
    void traceEvent() const;
    void enterMainRegion();
    // The sender of the current indication or reply is one of the slots' radar managers.
    bool isRadarSlot() const;
    // The current reply answers the awaited command; it is then no longer awaited.
    bool takeCmdRsp();
    void onFirstRadarAvailable();
    void onRadarAvailable();
    void onRadarGone();
    void onAllRadarsDisabled();
    void onRadarSelect();
    void onCmdRsp();
    void onExecuteScript();
    void onCmdEntered();
    void sendScriptCmd();
    void onScriptCmdDone();

private:
    // Slot of the current event's sender, or -1 when the sender is no slot's radar manager.
    int senderSlot() const;
    int selectedSlot() const;
    void sendCmd(const QString& cmd, int slot);
    void output(const QString& text, int slot);
    void loadScript();
    // The text as the operator and the log see it: the configured command passwords as "****".
    QString masked(const QString& text) const;
    // What to send for `typed`, an edit of the recalled `original` as it was shown: every mask the edit left
    // whole stands for its password again. None when a mask was touched, or the edit itself holds one.
    std::optional<QString> unmaskRecall(const QString& typed, const QString& original) const;

    Controller* m_ctrl;
    int32_t m_numRadarsEnabled = 0;
    uint32_t m_cmdSeq = 0;
    // The slot the awaited command went to: only its manager's reply counts.
    int m_cmdSlot = -1;
    QString m_scriptPath;
    uint32_t m_scriptCmdIndex = 0;
    QStringList m_scriptCmdList;
    std::array<int32_t, SLOTS> m_radarState{};
    QStringList m_cmdHistory;
    int32_t m_cmdHistoryIndex = 0;
    // A script starts with a reset of the radar's parameters; its commands follow once that succeeded.
    bool m_scriptResetPending = false;
    bool m_lastReplyOk = false;
    RadarPasswords m_passwords;
};

} // namespace kelda
