// Programming a connected radar, and its scan switched on and off.

#include "RadarMgrTest.h"

#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/radarmgr/RadarProgram.h"

#include <QDirIterator>

namespace kelda::test {
namespace {

using arlink_fake::reply_script;

// Drives a RadarMgr from the GUI side against a fake radar and judges it by two records: the
// command lines the radar received and the events that reached the GUI inbox. Where a refusal or a
// delay is wanted, the reply is scripted before the request that will meet it. The test then waits
// for the answer or indication before it looks at either record. The inbox finds events by name
// and counts them from the start of the test, so a second scan waits for a count of 2. The script
// test needs no radar and checks the written file and the log instead.
const QString PROGRAM_RSP = QStringLiteral("RadarMgrProgramRsp");
const QString DIALOG = QStringLiteral("GuiMgrDialogReq");
const QString ACTIVATE_IND = QStringLiteral("RadarMgrActivateInd");
const QString DEACTIVATE_IND = QStringLiteral("RadarMgrDeactivateInd");
const QString ERROR_IND = QStringLiteral("RadarMgrErrorInd");

class Scanning : public RadarMgrTest {
protected:
    void SetUp() override {
        RadarMgrTest::SetUp();
        // The tests compare whole lists of received lines, so a keepalive query falling between
        // two commands would fail them.
        m_periods.keepalive = 60000; // no keepalive query between the lists
    }

    // Returns the lines received after the first `from` ones; take the count before the request
    // under test. The clamp gives an empty list, not an invalid range, when fewer lines than that
    // have come in.
    std::vector<std::string> since(arlink_fake::fake_radar& radar, size_t from) {
        const std::vector<std::string> all = radar.command().received();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }

    std::string pw() const { return m_password.toStdString(); }

    void program(int32_t type) {
        RadarMgrProgramReq req(type);
        sendFromGui(req);
    }
    void activate() {
        RadarMgrActivateReq req;
        sendFromGui(req);
    }
    void deactivate() {
        RadarMgrDeactivateReq req;
        sendFromGui(req);
    }
};

TEST_F(Scanning, AProgramRequestSendsItsTypesCommandsAndReportsRefusedOnesInADialog) {
    m_radars.push_back(makeRadar());
    auto& radar = *m_radars.back();
    addManager();
    // Refused with STATE. This answer takes index 0 in the inbox, so the loop over the later
    // answers starts at 1.
    program(RadarProgram::CLUTTER_WIDTH); // while no radar is connected
    ASSERT_TRUE(m_guiInbox.waitCount(PROGRAM_RSP, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrProgramRsp>(PROGRAM_RSP, 0).getReason(), "STATE");
    connect();
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrConnectInd"), 1));

    Config::getInstance()->globalMasks.clutterMaskWidth = 3;
    // With no zone masks configured, the ZONE_MASKS request comes down to a clear and an enable
    // with FALSE.
    Config::getInstance()->radars[0].zoneMasks.clear();
    // The reply IP is status 3, the number the dialog shows in brackets. The refusal does not end
    // the list: the ZONE:MASK:ENABLE line is still expected after it.
    radar.command().set_reply("ZONE:MASK:CLEAR " + pw(), reply_script::whole("IP\r\n"));
    const size_t before = radar.command().received().size();
    program(RadarProgram::CLUTTER_WIDTH);
    // Read after the send, when m_guiSeq holds the number of the request just sent; the next send
    // changes it.
    const uint32_t first = m_guiSeq;
    program(RadarProgram::ZONE_MASKS);
    const uint32_t second = m_guiSeq;
    program(14); // another family's type
    ASSERT_TRUE(m_guiInbox.waitCount(PROGRAM_RSP, 4));

    // Three lines for three requests: type 14 is turned down without a command to the radar.
    EXPECT_EQ(since(radar, before),
              (std::vector<std::string>{"RSP:CLUTTERMASKWIDTH " + pw() + " 3", "ZONE:MASK:CLEAR " + pw(),
                                        "ZONE:MASK:ENABLE " + pw() + " FALSE"}));
    // Keyed by sequence number, so the test does not depend on the order in which the three
    // answers arrive.
    std::map<uint32_t, RadarMgrProgramRsp> answers;
    for (int i = 1; i < 4; ++i) {
        const auto rsp = m_guiInbox.nth<RadarMgrProgramRsp>(PROGRAM_RSP, i);
        answers[rsp.getSeq()] = rsp;
        EXPECT_EQ(rsp.getCmdGroup(), 19);
    }
    EXPECT_EQ(answers[first].getStatus(), "SUCCESS");
    EXPECT_EQ(answers[first].getOrigin(), "(Unspecified)");
    EXPECT_EQ(answers[second].getStatus(), "FAIL");
    EXPECT_EQ(answers[second].getReason(), "HARDWARE");
    EXPECT_EQ(answers[m_guiSeq].getReason(), "PARAMETER");
    // Only the refused command raises a dialog; the STATE and PARAMETER refusals are told in their
    // answers alone.
    ASSERT_EQ(m_guiInbox.count(DIALOG), 1);
    const auto dialog = m_guiInbox.nth<GuiMgrDialogReq>(DIALOG, 0);
    EXPECT_EQ(dialog.getTitle(), "Radar Program Error");
    EXPECT_EQ(dialog.getMessage(), "Radar 1 configuration errors:\nZONE:MASK:CLEAR **** (3)\n");
}

TEST_F(Scanning, ActivationProgramsStartsAndReadsTheRadarAndDeactivationStopsItWithOneFolderPerScan) {
    Config& config = *Config::getInstance();
    config.dataRecordEnable.masterRecord = true;
    config.dataRecordEnable.track = true;
    config.radars[0].general.additionalCmdsEnable = true;
    // Of these three entries only "EXTRA 1" may reach the radar: the comment and the empty line
    // are skipped, as the expected list below shows.
    config.radars[0].additionalCmds =
        QStringList{QStringLiteral("## comment"), QString(), QStringLiteral("EXTRA 1")};
    auto& radar = connectedSlot();
    size_t before = radar.command().received().size();

    activate();
    ASSERT_TRUE(m_guiInbox.waitCount(ACTIVATE_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrActivateRsp>(QStringLiteral("RadarMgrActivateRsp"), 0).getStatus(),
              "PROGRESS");
    // The expected commands come from the same RadarProgram class, fed with the identity the
    // manager read. The test thus proves that the whole list is sent in order, not that each
    // command's text is right.
    RadarProgram::CmdList programming;
    const RadarInfo* info = m_managers[0]->getModel().getRadarInfo().get();
    RadarProgram(config, 0, info, m_password, info->outputCommandPassword()).activationCmds(programming);
    std::vector<std::string> expected;
    for (const QString& cmd : programming) {
        expected.push_back(cmd.toStdString());
    }
    // The order matters: programming first, then the additional commands, then the start, and the
    // system parameters read once the scan runs.
    expected.insert(expected.end(), {"EXTRA 1", "MODE:SWT:START", "SYSPARAM? " + pw()});
    EXPECT_EQ(since(radar, before), expected);

    // Scanning already: refused, and nothing restarts.
    before = radar.command().received().size();
    activate();
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrActivateRsp"), 2));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrActivateRsp>(QStringLiteral("RadarMgrActivateRsp"), 1).getStatus(),
              "FAIL");
    // Gives a wrongly restarted activation time to show; without the wait the count below could
    // pass too early.
    settle(50);
    EXPECT_EQ(radar.command().received().size(), before);

    deactivate();
    ASSERT_TRUE(m_guiInbox.waitCount(DEACTIVATE_IND, 1));
    // `before` still marks the end of the activation. The system parameters are read once more
    // ahead of the stop.
    EXPECT_EQ(since(radar, before), (std::vector<std::string>{"SYSPARAM? " + pw(), "MODE:SWT:STOP"}));

    // A second scan makes a second folder.
    activate();
    ASSERT_TRUE(m_guiInbox.waitCount(ACTIVATE_IND, 2));
    deactivate();
    ASSERT_TRUE(m_guiInbox.waitCount(DEACTIVATE_IND, 2));
    QStringList scans = QDir(config.dataRecordEnable.recordingFolder + QStringLiteral("/KELDA-001234"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // This folder lies beside the scans' own folders and is no scan. Two remain for three
    // activation requests, so the refused one left none.
    scans.removeAll(QStringLiteral("log_files"));
    EXPECT_EQ(scans.size(), 2) << scans.join(' ').toStdString();
    EXPECT_EQ(m_guiInbox.count(ERROR_IND), 0);
}

TEST_F(Scanning, ARefusedZoneMaskStillActivatesAndTheOperatorIsToldWhich) {
    ZoneMaskConfig mask;
    mask.maskIndex = 2;
    mask.enabled = true;
    mask.velocityMaxFloat = 3.0f;
    Config::getInstance()->radars[0].zoneMasks = {mask};
    auto& radar = connectedSlot();
    // The scripted reply is tied to the complete line, so a change in how the mask is formatted
    // leaves it unused and the dialog missing. Index 2 comes first, the 3.0 is velocityMaxFloat,
    // and the fields not set above go out as zeros.
    const std::string zoneCmd = "ZONE:MASK " + pw() + " 2, 0, 0, 0, 0, 0, 0, 0.0, 3.0, 0, 0";
    radar.command().set_reply(zoneCmd, reply_script::whole("CE\r\n"));
    activate();
    ASSERT_TRUE(m_guiInbox.waitCount(ACTIVATE_IND, 1));
    // Checked without a wait: the dialog must have arrived by the time of the activate indication.
    ASSERT_EQ(m_guiInbox.count(DIALOG), 1);
    const auto dialog = m_guiInbox.nth<GuiMgrDialogReq>(DIALOG, 0);
    EXPECT_EQ(dialog.getTitle(), "JSON Config Error");
    EXPECT_EQ(dialog.getMessage(),
              "Radar 1 configuration errors:\nZONE:MASK **** 2, 0, 0, 0, 0, 0, 0, 0.0, 3.0, 0, 0 (2)\n");
}

TEST_F(Scanning, ADeactivationDuringActivationStopsItWithoutAnActivateIndication) {
    auto& radar = connectedSlot();
    // The answer to the start is kept back until hurry(), which holds the activation open for the
    // deactivation to land in.
    radar.command().set_reply("MODE:SWT:START", heldBack("OK\r\n"));
    activate();
    // back() needs a line to look at; connecting has already sent some.
    ASSERT_TRUE(waitFor([&] { return radar.command().received().back() == "MODE:SWT:START"; }));
    deactivate();
    // The deactivation reaches the manager while the start is still at the radar.
    ASSERT_TRUE(drainPostedEvents());
    // Must follow the drain: released earlier, the start could complete first and rightly give an
    // activate indication.
    radar.command().hurry();
    ASSERT_TRUE(m_guiInbox.waitCount(DEACTIVATE_IND, 1));
    EXPECT_EQ(m_guiInbox.nth<RadarMgrDeactivateRsp>(QStringLiteral("RadarMgrDeactivateRsp"), 0).getStatus(),
              "PROGRESS");
    settle(100);
    EXPECT_EQ(m_guiInbox.count(ACTIVATE_IND), 0);
    EXPECT_EQ(radar.command().received().back(), "MODE:SWT:STOP");
}

TEST_F(Scanning, ARefusedStartIsReportedAndTheRadarIsStoppedAgain) {
    auto& radar = connectedSlot();
    radar.command().set_reply("MODE:SWT:START", reply_script::whole("NA\r\n"));
    activate();
    // No deactivation was requested; the refused start alone brings this indication, and the error
    // must be in the inbox by then.
    ASSERT_TRUE(m_guiInbox.waitCount(DEACTIVATE_IND, 1));
    ASSERT_EQ(m_guiInbox.count(ERROR_IND), 1);
    const auto error = m_guiInbox.nth<RadarMgrErrorInd>(ERROR_IND, 0);
    EXPECT_EQ(error.getReason(), "HARDWARE");
    EXPECT_EQ(error.getOrigin(), "RadarMgr0");
    EXPECT_EQ(m_guiInbox.count(ACTIVATE_IND), 0);
}

TEST_F(Scanning, ADisconnectWhileScanningStopsTheScanBeforeTheConnectionCloses) {
    auto& radar = connectedSlot();
    activate();
    ASSERT_TRUE(m_guiInbox.waitCount(ACTIVATE_IND, 1));
    const size_t before = radar.command().received().size();
    RadarMgrDisconnectReq req;
    sendFromGui(req);
    ASSERT_TRUE(m_guiInbox.waitCount(QStringLiteral("RadarMgrDisconnectInd"), 1));
    // The scan's own stop sequence comes first, then the three clean-up commands of a plain
    // disconnection.
    EXPECT_EQ(since(radar, before),
              (std::vector<std::string>{"SYSPARAM? " + pw(), "MODE:SWT:STOP", "*IDN?", "*TST?", "LIST"}));
    EXPECT_EQ(m_guiInbox.count(QStringLiteral("RadarMgrDisconnectRsp")), 1);
    EXPECT_EQ(m_guiInbox.nth<RadarMgrDisconnectRsp>(QStringLiteral("RadarMgrDisconnectRsp"), 0).getStatus(),
              "PROGRESS");
    // The requester hears of the scan's end too, though it asked only to disconnect.
    EXPECT_EQ(m_guiInbox.count(DEACTIVATE_IND), 1);
}

// The script is run on the radar, so it holds the passwords as the radar takes them; only its owner may
// read it, also when it replaces a file others could read, and neither it nor a password reaches the log.
TEST_F(Scanning, TheScriptHoldsThePasswordsIsOwnerOnlyAndStaysOutOfTheLog) {
    addManager();
    RadarConfig& radar = Config::getInstance()->radars[0];
    radar.general.additionalCmdsEnable = true;
    // Puts the password into a free-form command as well, where no known command name marks it as
    // one.
    radar.additionalCmds = QStringList{QStringLiteral("SECRET:CMD ") + m_password};
    const QString SCRIPT_RSP = QStringLiteral("RadarMgrGenScriptRsp");
    const QString replaced = m_root.filePath(QStringLiteral("work/replaced.txt"));
    QFile earlier(replaced);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\n");
    earlier.close();
    // Starts the file readable by group and others, so the permission check below fails if the old
    // mode survives the rewrite.
    ASSERT_TRUE(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther));
    struct Case {
        QString path;
        const char* status;
        const char* reason;
    };
    const Case cases[] = {
        {m_root.filePath(QStringLiteral("work/radar1.txt")), "SUCCESS", "NONE"},
        {replaced, "SUCCESS", "NONE"},
        {m_root.filePath(QStringLiteral("no-such-folder/radar1.txt")), "FAIL", "FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const int before = m_guiInbox.count(SCRIPT_RSP);
        RadarMgrGenScriptReq req(c.path);
        sendFromGui(req);
        ASSERT_TRUE(m_guiInbox.waitCount(SCRIPT_RSP, before + 1));
        const auto rsp = m_guiInbox.nth<RadarMgrGenScriptRsp>(SCRIPT_RSP, before);
        EXPECT_EQ(rsp.getStatus(), c.status);
        EXPECT_EQ(rsp.getReason(), c.reason);
        EXPECT_EQ(rsp.getOrigin(), "RadarMgr0");
        EXPECT_EQ(rsp.getSeq(), m_guiSeq);
        // Compared as a QString, since == between two char pointers would compare addresses.
        const bool written = QString::fromLatin1(c.status) == "SUCCESS";
        EXPECT_EQ(rsp.getPath(), written ? c.path : QString());
        if (!written) {
            EXPECT_FALSE(QFile::exists(c.path));
            continue;
        }
        QFile script(c.path);
        // Qt also reports the rights of the current user, who owns the file here; those bits are
        // masked out so that just the owner's remain to compare.
        EXPECT_EQ(script.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("## This script is auto generated from Vidara for external radar setup\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("\nSYSPARAM? ") + m_password + QStringLiteral("\n")));
        // The additional commands close the script, with the password written out and a final
        // newline.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nSECRET:CMD ") + m_password + QStringLiteral("\n")));
    }
    for (const QString& line : logLines()) {
        EXPECT_FALSE(line.contains(m_password)) << line.toStdString();
        // Checked apart from the password: even with the password masked, the command must not be
        // logged.
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET:CMD"))) << line.toStdString();
    }
}

} // namespace
} // namespace kelda::test
