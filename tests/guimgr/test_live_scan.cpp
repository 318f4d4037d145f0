/*
 * Drives the GUI manager through live radar sessions: ticking slots, connecting, starting,
 * stopping and disconnecting. Button events go in through the harness, the requests they cause are
 * captured, and the tests play the radars and the configuration manager by delivering the answers.
 * A batch of start, stop or disconnect requests ends when the ticked slots have all answered or
 * when the batch time-out expires. Results are read from the active state and from the signal log,
 * which keeps growing until a test clears it. Slot numbers are zero-based in events and signals
 * but one-based in dialog texts.
 */
#include "GuiMgrHarness.h"

#include "events/ConfigMgrBackupReq.h"
#include "events/ConfigMgrBackupRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/GuiConnectError.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiScanError.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using namespace kelda;
using namespace kelda::test;

using Status = GuiMgrModel::IndicatorStatus;

// Joins title and text of each dialog as "title: text" in the order shown, so one list comparison
// covers wording, order and number of dialogs.
QStringList dialogMessages(const SignalLog& log) {
    QStringList messages;
    for (const QVariantList& args : log.of(QStringLiteral("displayDialog"))) {
        messages << args[0].toString() + ": " + args[1].toString();
    }
    return messages;
}

// The last value a per-slot indicator signal gave slot `index`, or -1.
int lastIndicator(const SignalLog& log, const char* signal, int index) {
    // The log is in order of emission, so each later match overwrites the earlier one and the loop
    // must run to the end.
    int value = -1;
    for (const QVariantList& args : log.of(QString::fromLatin1(signal))) {
        if (args[0].toInt() == index) {
            value = args[1].toInt();
        }
    }
    return value;
}

class LiveScanTest : public ::testing::Test {
protected:
    // Settles once after all clicks, so the selection has been processed before a button event
    // relies on it.
    void tick(std::initializer_list<int> slotIndices) {
        for (int i : slotIndices) {
            h.model().sendGuiRadarClicked(i, true);
        }
        settle();
    }
    // Plays the radar's side: T is the answer event, built for the given zero-based slot and
    // delivered to the manager.
    template <typename T> void answer(int index) {
        T event(index);
        h.deliver(event);
    }
    // For states reached only through the batch time-out. Where the last answer ends a batch, the
    // tests check active() directly instead.
    bool waitState(const char* state) {
        return waitFor([&] { return h.active(state); });
    }

    GuiMgrHarness h;
};

TEST_F(LiveScanTest, BatchesWithOneSlotFailingAndOneNeverAnsweringEndAfterTheTimeOutNamingTheSilentSlot) {
    // Long enough for the answering slots to come first on a loaded machine.
    h.model().setBatchTimeoutMs(2000);
    h.start();
    // Connect with nothing ticked does nothing.
    h.raise("ConnectBtnClicked");
    // With no slot ticked the click must neither change the state nor send a request.
    EXPECT_TRUE(h.active("btnDisconnected"));
    EXPECT_TRUE(h.raised("GuiConnectReq").empty());

    tick({0, 1, 2});
    h.m_signals.clear();
    h.raise("ConnectBtnClicked");
    // Connecting does not hold the button back: the connected state is entered before any radar
    // has answered. Start, stop and disconnect instead pass through a state of their own while
    // answers are awaited.
    EXPECT_TRUE(h.active("btnConnected"));
    EXPECT_EQ(h.slotsOf<GuiConnectReq>("GuiConnectReq"), (QList<int>{0, 1, 2}));
    EXPECT_EQ(h.m_signals.of("displayConnectBtnClickedMode").first()[0].toBool(), true);
    EXPECT_EQ(h.m_signals.count("enableConnectBtn"), 0);

    answer<GuiRadarConnectedInd>(0);
    answer<GuiConnectError>(1);
    EXPECT_EQ(lastIndicator(h.m_signals, "radarBtnIndicator", 0), Status::CONNECTED_NORMAL);
    EXPECT_EQ(h.m_signals.of("displayConnectErrorMode").first()[0].toInt(), 1);
    // Emitted once by the time two of the three slots have answered, so the button does not wait
    // for the silent one.
    EXPECT_EQ(h.m_signals.count("enableConnectBtn"), 1);
    EXPECT_TRUE(h.model().getAnyRadarIsConnected());
    ASSERT_TRUE(waitFor([&] { return h.m_signals.count("displayDialog") == 1; }));
    // Slot 2 is the only one that never answered, and the dialog calls it Radar 3. The slot that
    // failed with an error is not named, because it did answer.
    EXPECT_EQ(dialogMessages(h.m_signals),
              QStringList{"Radar Not Responding: No answer from Radar 3 to the connect request."});
    EXPECT_EQ(h.m_signals.of("displayConnectErrorMode").last()[0].toInt(), 2);

    // Start: slot 1 fails at once, slot 2 stays silent; the batch still ends in the started state.
    h.m_signals.clear();
    h.raise("StartBtnClicked");
    EXPECT_TRUE(h.active("btnStarting"));
    // Start goes to every ticked slot, including slot 1, whose connect failed, and slot 2, which
    // never answered.
    EXPECT_EQ(h.slotsOf<GuiStartReq>("GuiStartReq"), (QList<int>{0, 1, 2}));
    answer<GuiScanStartedInd>(0);
    answer<GuiScanError>(1);
    // An error counts as an answer, so only slot 2 is outstanding here, and that alone keeps the
    // batch open until the time-out.
    EXPECT_TRUE(h.active("btnStarting"));
    ASSERT_TRUE(waitState("btnStarted"));
    EXPECT_EQ(lastIndicator(h.m_signals, "scanIndicatorOn", 0), Status::SCANNING);
    EXPECT_EQ(lastIndicator(h.m_signals, "scanIndicatorOn", 1), Status::FAIL);
    // Silence ends up with the same indicator as the explicit error of slot 1.
    EXPECT_EQ(lastIndicator(h.m_signals, "scanIndicatorOn", 2), Status::FAIL);
    EXPECT_EQ(h.m_signals.of("scanImage").last()[0].toInt(), GuiMgrModel::ACTIVE);
    EXPECT_EQ(h.m_signals.of("enableStartBtn").last(), (QVariantList{true, GuiMgrModel::STOP}));
    EXPECT_EQ(h.m_signals.of("resetStatusTab").first()[0].toString(),
              "CBIT Status information not available.");
    EXPECT_EQ(dialogMessages(h.m_signals),
              QStringList{"Radar Not Responding: No answer from Radar 3 to the start request."});

    // Stop: the silent slot again holds the batch until the time-out.
    h.m_signals.clear();
    // The same button starts and stops; what a click means depends on the state the manager is in.
    h.raise("StartBtnClicked");
    EXPECT_TRUE(h.active("btnStopping"));
    answer<GuiScanStoppedInd>(0);
    answer<GuiScanStoppedInd>(1);
    EXPECT_TRUE(h.active("btnStopping"));
    ASSERT_TRUE(waitState("btnStopped"));
    EXPECT_EQ(h.m_signals.of("enableStartBtn").last(), (QVariantList{true, GuiMgrModel::START}));
    // Stopping the scan leaves the radars connected, so the image goes back to the connected one.
    EXPECT_EQ(h.m_signals.of("scanImage").last()[0].toInt(), GuiMgrModel::CONNECTED);

    // Disconnect.
    h.m_signals.clear();
    // The connect button works as a toggle too: from the connected side a click starts a
    // disconnect batch.
    h.raise("ConnectBtnClicked");
    EXPECT_TRUE(h.active("btnDisconnecting"));
    EXPECT_EQ(h.slotsOf<GuiDisconnectReq>("GuiDisconnectReq"), (QList<int>{0, 1, 2}));
    answer<GuiRadarDisconnectedInd>(0);
    answer<GuiRadarDisconnectedInd>(1);
    ASSERT_TRUE(waitState("btnDisconnected"));
    EXPECT_EQ(lastIndicator(h.m_signals, "radarBtnIndicator", 0), Status::DISCONNECTED);
    EXPECT_EQ(lastIndicator(h.m_signals, "radarBtnIndicator", 2), Status::FAIL);
    // These belong to the end of the batch, not to the single slots, so each must appear once
    // although three slots were asked.
    EXPECT_EQ(h.m_signals.count("displayDisconnectedMode"), 1);
    EXPECT_EQ(h.m_signals.count("enablePlaybackTab"), 1);
    // Slot 2 never confirmed its disconnect, yet it must not count as connected.
    EXPECT_FALSE(h.model().getAnyRadarIsConnected());

    // The late answer of the silent slot still clears its indicator.
    answer<GuiRadarDisconnectedInd>(2);
    EXPECT_EQ(lastIndicator(h.m_signals, "radarBtnIndicator", 2), Status::DISCONNECTED);
}

TEST_F(LiveScanTest, BatchesThatAllAnswerEndAtOnceAndABatchWithNobodyToWaitForEndsWithoutWaiting) {
    h.start();
    tick({1, 3});
    h.raise("ConnectBtnClicked");
    answer<GuiRadarConnectedInd>(1);
    answer<GuiRadarConnectedInd>(3);
    h.raise("StartBtnClicked");
    answer<GuiScanStartedInd>(1);
    answer<GuiScanStartedInd>(3);
    // Checked without waiting: the second and last answer must itself end the batch.
    EXPECT_TRUE(h.active("btnStarted"));
    h.raise("StartBtnClicked");
    // The answers come in reverse order of the slots, so a batch may not depend on the order.
    answer<GuiScanStoppedInd>(3);
    answer<GuiScanStoppedInd>(1);
    EXPECT_TRUE(h.active("btnStopped"));

    // Nobody ticked any more: start and stop finish at once.
    h.model().sendGuiRadarClicked(1, false);
    h.model().sendGuiRadarClicked(3, false);
    settle();
    h.raise("StartBtnClicked");
    EXPECT_TRUE(h.active("btnStarted"));
    h.raise("StartBtnClicked");
    EXPECT_TRUE(h.active("btnStopped"));
    h.raise("ConnectBtnClicked");
    EXPECT_TRUE(h.active("btnDisconnected"));
    // A batch that ended through the time-out would have left a "Radar Not Responding" dialog
    // here.
    EXPECT_EQ(h.m_signals.count("displayDialog"), 0);
}

TEST_F(LiveScanTest, TickingARadarStoresItsSelectionOnlyWhenItChangesAndOutOfRangeSlotsAreIgnored) {
    // Set before start(), which is when the configured selection is read for the boxes.
    Config::getInstance()->radars[2].general.selected = true;
    h.start();
    settle();
    // The configured selection ticks the boxes at start.
    EXPECT_EQ(h.m_signals.of("guiInitRadarButtons").first()[0].toList(), (QVariantList{2}));
    h.model().sendGuiRadarClicked(2, true);
    h.model().sendGuiRadarClicked(4, true);
    h.model().sendGuiRadarClicked(-1, true);
    h.model().sendGuiRadarClicked(0, true);
    settle();
    const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    // Of the four clicks, slot 2 is already selected and slots 4 and -1 are out of range, which
    // leaves slot 0 as the only change to store.
    ASSERT_EQ(updates.size(), 1u);
    const auto config = decoded<ConfigMgrUpdateReq>(*updates.front()).getNewConfig();
    // The update carries the whole configuration, so the selection of slot 2 has to survive next
    // to the new one.
    EXPECT_TRUE(config->radars[0].general.selected);
    EXPECT_TRUE(config->radars[2].general.selected);
    // The unchanged click on slot 2 still raises its event, as does slot 0; only the storing is
    // skipped. The out-of-range clicks raise nothing.
    EXPECT_EQ(h.raised("GuiRadarClicked").size(), 2u);
}

TEST(GuiMgrLiveScan, AConnectedRadarIsCheckedAgainstTheConfiguration) {
    struct Case {
        const char* name;
        ProductModeId configured;
        const char* fpgaVersion; // configured
        const char* radarFpga;   // the radar's FPGA firmware version
        const char* radarMode;
        bool productionMode;
        QStringList dialogs;
    };
    // FPGA firmware 6.1 fits the configured A1a but not B1b. Both Brenvo cases use that same
    // unfitting pair and expect no FPGA dialog, so for Brenvo only the production mode matters
    // here.
    const std::vector<Case> cases = {
        {"matching Talvex", ProductModeId::TALVEX, "A1a", "6.1", "Talvex", true, {}},
        {"FPGA mismatch",
         ProductModeId::TALVEX,
         "B1b",
         "6.1",
         "Talvex",
         true,
         {"FPGA Version Error: FPGA version mismatch between radar 2 and UI configuration."}},
        {"product mismatch",
         ProductModeId::MIRAXA,
         "A1a",
         "6.1",
         "Talvex",
         true,
         {"Product Mode Error: Product mode mismatch between radar 2 and UI configuration."}},
        {"pre-production Brenvo",
         ProductModeId::BRENVO,
         "B1b",
         "6.1",
         "Brenvo",
         false,
         {"Production Mode Warning: Radar 2 is in pre-production mode"}},
        {"production Brenvo ignores the FPGA", ProductModeId::BRENVO, "B1b", "6.1", "Brenvo", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiMgrHarness h;
        Config::getInstance()->radars[1].general.productMode = c.configured;
        Config::getInstance()->fpgaVersion = c.fpgaVersion;
        // The constructor flag is true when the slot is configured as Brenvo; the fields below
        // then describe what the radar reports about itself.
        auto info = std::make_shared<RadarInfo>(c.configured == ProductModeId::BRENVO);
        info->m_fpgaVersion = c.radarFpga;
        info->m_productMode = c.radarMode;
        info->m_productionMode = c.productionMode;
        h.m_sources[1].m_info = info;
        h.start();
        h.model().sendGuiRadarClicked(1, true);
        settle();
        h.raise("ConnectBtnClicked");
        GuiRadarConnectedInd connected(1);
        h.deliver(connected);
        settle();
        // Comparing the full list also proves that a case raises no second dialog. Slot 1 appears
        // as radar 2 in the texts.
        EXPECT_EQ(dialogMessages(h.m_signals), c.dialogs);
        for (const QVariantList& args : h.m_signals.of("displayDialog")) {
            EXPECT_EQ(args[2].toInt(), 0x40400);
        }
    }
}

TEST(GuiMgrLiveScan, CloseFrequencyChannelsOfLiveBrenvoRadarsAreWarnedAbout) {
    struct Case {
        int first;
        int second;
        bool simulated;
        bool warned;
    };
    // Channels 5 and 7 are 2 apart and are warned about, 5 and 8 are 3 apart and are not, and
    // equal channels are warned about as well. The last case repeats the pair 5 and 7 with
    // simulated radars, where the warning must stay away.
    const std::vector<Case> cases = {
        {5, 7, false, true}, {5, 8, false, false}, {5, 5, false, true}, {5, 7, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.first << " and " << c.second << (c.simulated ? " simulated" : ""));
        GuiMgrHarness h;
        Config* config = Config::getInstance();
        config->radars[0].general.productMode = ProductModeId::BRENVO;
        config->radars[1].general.productMode = ProductModeId::BRENVO;
        config->radars[0].channel.freqChannel = static_cast<int8_t>(c.first);
        config->radars[1].channel.freqChannel = static_cast<int8_t>(c.second);
        config->application.radarSim = c.simulated;
        h.start();
        h.model().sendGuiRadarClicked(0, true);
        h.model().sendGuiRadarClicked(1, true);
        settle();
        h.raise("ConnectBtnClicked");
        for (int i : {0, 1}) {
            GuiRadarConnectedInd connected(i);
            h.deliver(connected);
        }
        h.raise("StartBtnClicked");
        for (int i : {0, 1}) {
            GuiScanStartedInd started(i);
            h.deliver(started);
        }
        // Both slots have answered the start, so the batch is over without a time-out before the
        // dialogs are looked at.
        ASSERT_TRUE(h.active("btnStarted"));
        settle();
        // Filters by the title, so a dialog about something else can neither satisfy nor spoil the
        // check.
        const bool warned = !dialogMessages(h.m_signals).filter("Frequency Channelization Warning").isEmpty();
        EXPECT_EQ(warned, c.warned);
    }
}

// A failed backup is told by the configuration manager; the recording runs, so its radar information and
// time stamp are kept all the same, under the (empty) text the failure returns.
TEST(GuiMgrLiveScan, ARecordedScanBacksUpTheConfigurationAndWritesTheRadarInformationWhateverTheAnswer) {
    struct Case {
        const char* status;
        const char* timestamp;
    };
    for (const Case& c : {Case{"SUCCESS", "_2026-12-17T041500"}, Case{"FAIL", ""}}) {
        SCOPED_TRACE(c.status);
        GuiMgrHarness h;
        Config* config = Config::getInstance();
        // Recording is switched on before start(), so that the scan started below leads to a
        // backup request.
        config->dataRecordEnable.masterRecord = true;
        config->dataRecordEnable.track = true;
        auto info = std::make_shared<RadarInfo>(false);
        info->m_serialNumber = "KELDA-001234";
        h.m_sources[0].m_info = info;
        h.start();
        h.model().sendGuiRadarClicked(0, true);
        settle();
        h.raise("ConnectBtnClicked");
        GuiRadarConnectedInd connected(0);
        h.deliver(connected);
        h.raise("StartBtnClicked");
        GuiScanStartedInd started(0);
        h.deliver(started);
        ASSERT_TRUE(h.active("btnStarted"));

        const auto backups = h.sentTo(h.m_config, "ConfigMgrBackupReq");
        ASSERT_EQ(backups.size(), 1u);
        const ConfigMgrBackupReq request = decoded<ConfigMgrBackupReq>(*backups.front());
        EXPECT_EQ(request.getFolder(), "../RadarData/vidara_data");
        // The test sets this serial only in the radar information, never in the configuration, so
        // the manager must have copied it into the configuration it sends for backup.
        EXPECT_EQ(request.getConfig()->radars[0].general.serialNumber, "KELDA-001234");
        EXPECT_EQ(h.m_signals.of("guiEnableMasterRecord").last(), (QVariantList{false, false}));

        // An answer with another sequence number is not the awaited one.
        ConfigMgrBackupRsp stale(STATUS_SUCCESS, REASON_NONE, "ConfigMgr", "_2026-12-17T040000");
        // Only the sequence number ties an answer to its request. This one reports success with a
        // different time stamp, which would show up in the signal if it were accepted.
        stale.setSeq(request.getSeq() + 100);
        h.deliver(stale, QStringLiteral("ConfigMgr"));
        EXPECT_EQ(h.m_signals.count("displayRecTimestamp"), 0);

        // The request is only captured here, so no configuration manager creates the folder. It
        // has to exist before the answer arrives, because the radar information is written into
        // it.
        QDir().mkpath("../RadarData/vidara_data");
        // An empty time stamp marks the failing case, which therefore carries REASON_FILE as its
        // reason.
        ConfigMgrBackupRsp rsp(c.status, c.timestamp[0] ? REASON_NONE : REASON_FILE, "ConfigMgr",
                               c.timestamp);
        rsp.setSeq(request.getSeq());
        h.deliver(rsp, QStringLiteral("ConfigMgr"));
        // Success gives RadarInfo_2026-12-17T041500.json. The failed backup has an empty time
        // stamp, so the name is plain RadarInfo.json.
        const QString written = QStringLiteral("../RadarData/vidara_data/RadarInfo%1.json").arg(c.timestamp);
        EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        // Exactly one entry: the stale answer added none, and the failed backup still reports its
        // empty text.
        EXPECT_EQ(h.m_signals.of("displayRecTimestamp"), QList<QVariantList>{QVariantList{c.timestamp}});
        EXPECT_TRUE(dialogMessages(h.m_signals).filter("Recording Error").isEmpty());
    }
}

TEST_F(LiveScanTest, TheStorageTextShowsFreeAndTotalSpaceOrNoInfo) {
    h.start();
    settle();
    // Stops the test before last() is called on an empty list.
    ASSERT_GE(h.m_signals.count("updateStorageInfo"), 1);
    // Free space has one decimal and the total has none, both with optional thousands commas:
    // "1,234.5 GB / 2,000 GB" matches.
    EXPECT_TRUE(QRegularExpression("^\\d[\\d,]*\\.\\d GB / \\d[\\d,]* GB$")
                    .match(h.m_signals.of("updateStorageInfo").last()[0].toString())
                    .hasMatch())
        << h.m_signals.of("updateStorageInfo").last()[0].toString().toStdString();

    // The copy must be taken before the folder is changed, because the indication carries the
    // previous configuration while the live one already holds the new value.
    auto previous = std::make_shared<Config>(*Config::getInstance());
    Config::getInstance()->dataRecordEnable.recordingFolder = "../does/not/exist";
    ConfigMgrUpdateInd indication(previous);
    h.deliver(indication, QStringLiteral("ConfigMgr"));
    // A recording folder that does not exist has no storage to measure, so the text falls back to
    // a fixed one.
    EXPECT_EQ(h.m_signals.of("updateStorageInfo").last()[0].toString(), "No Info");
}

TEST_F(LiveScanTest, SidePanelAndEngineeringPanelToggle) {
    h.start();
    // After the start the side panel is open and the engineering panel closed, which is why the
    // first clicks below close the one and open the other.
    EXPECT_EQ(h.m_signals.emitted().filter(QRegularExpression("Sidebar|EngPanel")),
              (QStringList{"closeEngPanel", "openSidebar"}));
    h.raise("SidebarBtnClicked");
    h.raise("EngPanelBtnClicked");
    EXPECT_EQ(h.m_signals.count("closeSidebar"), 1);
    EXPECT_EQ(h.m_signals.count("openEngPanel"), 1);
    h.raise("SidebarBtnClicked");
    // The log was not cleared after the start, so this counts the opening at start-up plus the one
    // from the second click.
    EXPECT_EQ(h.m_signals.count("openSidebar"), 2);
}

} // namespace
