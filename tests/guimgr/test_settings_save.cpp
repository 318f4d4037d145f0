/*
 * Plays whole conversations of the settings window: a test raises button events, reads the
 * requests that the model sends to the configuration, radar and platform managers, and delivers
 * the answers itself. A save runs from the update request through the indication of the new
 * configuration and the answer to the programming of the connected radars, and ends when these
 * have answered or timed out. Answers are tied to requests by their sequence number, so the
 * helpers copy it from the request. Progress is read from named states, and messages from two
 * signals: settingsDialog for the settings window and displayDialog for the main window.
 */
#include "GuiMgrHarness.h"

#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiAddCmdsEditClicked.h"
#include "events/GuiGetGpsDataReq.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiImuDataInd.h"
#include "events/GuiImuStartCollectReq.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiSettingsGenerateBtnClicked.h"
#include "events/GuiSettingsSyncGpsBtnClicked.h"
#include "events/GuiSettingsSyncImuBtnClicked.h"
#include "events/PlatformMgrCoordReq.h"
#include "events/PlatformMgrCoordRsp.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"

#include <QLocale>

#include <limits>

namespace {

using namespace kelda;
using namespace kelda::test;

using Id = GuiMgrModel::SettingsConfigId;

// The GUI manager with fake radar managers of both families and short programming time-outs; the test
// plays the configuration manager.
class SettingsSave : public ::testing::Test {
protected:
    void SetUp() override {
        // One manager per slot and family, so a request that goes to the wrong family or slot
        // shows up in a probe that should be empty. Slots count from 0 here and in the names,
        // while the dialogs count radars from 1: slot 1 is "radar 2".
        for (int i = 0; i < 4; ++i) {
            m_arlink.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarMgr%1").arg(i), 1));
            m_orvel.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarOrvMgr%1").arg(i), 1));
            m_arlink.back()->start();
            m_orvel.back()->start();
        }
        // Long enough never to fire under a loaded machine; the time-out tests shorten them.
        h.model().setSettingsTimeoutsMs(WAIT_MS, 100, WAIT_MS);
    }

    GuiMgrModel& model() { return h.model(); }
    Config& staged() { return *model().getStagingConfig(); }

    // Brings slots to the connected state: select each, click Connect once, then report each as
    // connected. The settle() lets the selections be handled before Connect. Selecting a radar
    // also sends a ConfigMgrUpdateReq of its own, so a test that counts those requests clears the
    // record afterwards or allows for the extra one.
    void connectSlots(std::initializer_list<int> indices) {
        for (int i : indices) {
            h.model().sendGuiRadarClicked(i, true);
        }
        settle();
        h.raise("ConnectBtnClicked");
        for (int i : indices) {
            GuiRadarConnectedInd ind(i);
            h.deliver(ind);
        }
    }

    // What the configuration manager does with the last update request: the staging copy becomes the
    // configuration, then the indication and the answer.
    void applyUpdate(const QString& status = QString::fromLatin1(STATUS_SUCCESS),
                     const QString& reason = QString::fromLatin1(REASON_NONE), bool changeConfig = true) {
        const auto requests = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
        // A failed ASSERT leaves just this helper; the calling test goes on, so its own checks
        // still have to hold up.
        ASSERT_FALSE(requests.empty());
        const ConfigMgrUpdateReq request = decoded<ConfigMgrUpdateReq>(*requests.back());
        // With changeConfig false the manager refuses outright and the live configuration stays. A
        // failure with changeConfig true stands for values that are in use for this run but did
        // not reach the files.
        if (changeConfig) {
            externalUpdate([&](Config& c) { c = *request.getNewConfig(); });
        }
        ConfigMgrUpdateRsp response(status, reason, QStringLiteral("ConfigMgr"));
        // The indication has gone out before this answer, and the answer carries the number of the
        // request. Without that number the window would not take it for its own.
        response.setSeq(request.getSeq());
        h.deliver(response, QStringLiteral("ConfigMgr"));
    }

    // A change of the configuration by another part of the console, as the configuration manager tells it.
    void externalUpdate(const std::function<void(Config&)>& change) {
        // Copied before the change, because the change is made in place on the live object and the
        // indication has to carry the configuration as it was.
        auto previous = std::make_shared<Config>(*Config::getInstance());
        change(*Config::getInstance());
        ConfigMgrUpdateInd indication(previous);
        h.deliver(indication, QStringLiteral("ConfigMgr"));
        settle();
    }

    // Returns decoded copies, oldest first, so the list stays usable when the manager receives
    // more requests. Callers use back() for the latest run.
    std::vector<RadarMgrProgramReq> programRequests(ProbeController& manager) {
        std::vector<RadarMgrProgramReq> out;
        for (const auto* r : h.sentTo(manager, "RadarMgrProgramReq")) {
            out.push_back(decoded<RadarMgrProgramReq>(*r));
        }
        return out;
    }

    // Answers the latest request of this manager with its own command group and number. After a
    // second run an earlier request can no longer be answered through this helper; such an answer
    // is built by hand.
    void answerProgram(ProbeController& manager, const char* status) {
        const auto requests = programRequests(manager);
        ASSERT_FALSE(requests.empty());
        RadarMgrProgramRsp response(QString::fromLatin1(status), QString::fromLatin1(REASON_NONE),
                                    manager.getName(), requests.back().getCmdGroup());
        response.setSeq(requests.back().getSeq());
        h.deliver(response, manager.getName());
    }

    // Gives "title: text" for each message of the main window, in order. Comparing the whole list
    // also catches a message told twice or told by the wrong window.
    QStringList mainDialogs() const {
        QStringList out;
        for (const QVariantList& args : h.m_signals.of(QStringLiteral("displayDialog"))) {
            out << args[0].toString() + ": " + args[1].toString();
        }
        return out;
    }
    QStringList settingsDialogs() const {
        QStringList out;
        for (const QVariantList& args : h.m_signals.of(QStringLiteral("settingsDialog"))) {
            out << args[0].toString() + ": " + args[1].toString();
        }
        return out;
    }

    GuiMgrHarness h;
    std::vector<std::unique_ptr<ProbeController>> m_arlink;
    std::vector<std::unique_ptr<ProbeController>> m_orvel;
};

TEST_F(SettingsSave, SaveProgramsEachConnectedRadarOfItsFamilyUnderOneNumber) {
    // The product is set on the live configuration before the start. The ranges go with it, since
    // saving validates all four radars and the Brenvo range starts at 100.
    RadarConfig& brenvo = Config::getInstance()->radars[2];
    brenvo.general.productMode = ProductModeId::BRENVO;
    brenvo.fov.minRangeMeter = 100;
    brenvo.fov.maxRangeMeter = 20000;
    h.start();
    connectSlots({0, 2});
    ASSERT_TRUE(model().settingsSetValue(Id::latitude, QStringLiteral("45.5"), 0));
    EXPECT_TRUE(model().settingsModified());
    // Keeps the staging object itself, to show below that this very object is handed to the
    // configuration manager and that the model then works on another one.
    const std::shared_ptr<Config> sent = model().getStagingConfig();

    // Drops the requests that selecting the radars has sent, so the one counted below is the save.
    h.m_config.model(0).m_received.clear();
    h.raise("SettingsSaveBtnClicked");
    const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(decoded<ConfigMgrUpdateReq>(*updates[0]).getNewConfig(), sent);
    applyUpdate();

    // A fresh staging copy: later edits never reach the configuration that was handed over.
    EXPECT_FALSE(model().settingsModified());
    EXPECT_NE(model().getStagingConfig(), sent);
    model().settingsSetValue(Id::latitude, QStringLiteral("10"), 0);
    EXPECT_FLOAT_EQ(sent->radars[0].physical.latitude, 45.5f);

    const auto arlink = programRequests(*m_arlink[0]);
    const auto orvel = programRequests(*m_orvel[2]);
    ASSERT_EQ(arlink.size(), 1u);
    ASSERT_EQ(orvel.size(), 1u);
    // Each family has its own command group, 9 for the managers named RadarMgr and 14 for those
    // named RadarOrvMgr. The shared sequence number is what makes the two requests one run.
    EXPECT_EQ(arlink[0].getCmdGroup(), 9);
    EXPECT_EQ(orvel[0].getCmdGroup(), 14);
    EXPECT_EQ(arlink[0].getSeq(), orvel[0].getSeq());
    EXPECT_EQ(arlink[0].getSender(), "GuiMgr");
    for (int i : {1, 3}) {
        EXPECT_TRUE(programRequests(*m_arlink[i]).empty());
        EXPECT_TRUE(programRequests(*m_orvel[i]).empty());
    }
    // Slot 2 is connected but is a Brenvo radar, so the manager of the other family in the same
    // slot must hear nothing.
    EXPECT_TRUE(programRequests(*m_arlink[2]).empty());

    EXPECT_TRUE(h.active("settingsRadarSave"));
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    // One answer of two is not enough: the state is left when the last awaited radar has answered.
    EXPECT_TRUE(h.active("settingsRadarSave"));
    answerProgram(*m_orvel[2], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_TRUE(mainDialogs().isEmpty());
}

TEST_F(SettingsSave, AFailureEndsTheWaitAtOnceNamingTheRadar) {
    h.start();
    connectSlots({0, 1});
    h.raise("SettingsSaveBtnClicked");
    applyUpdate();
    ASSERT_TRUE(h.active("settingsRadarSave"));
    // An answer of an earlier run (another number) changes nothing.
    RadarMgrProgramRsp stale(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NONE),
                             m_arlink[1]->getName(), 9);
    // Sender and command group are those of a proper answer; just the number is one lower, so the
    // number alone must keep it out.
    stale.setSeq(programRequests(*m_arlink[1]).back().getSeq() - 1);
    h.deliver(stale, m_arlink[1]->getName());
    EXPECT_TRUE(h.active("settingsRadarSave"));
    // The first refusal ends the wait although radar 1 has not answered yet.
    answerProgram(*m_arlink[1], STATUS_FAIL);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_EQ(mainDialogs(), QStringList{"Radar Error: Failed to send platform settings to radar 2."});
    EXPECT_EQ(h.m_signals.of("displayDialog").first()[2].toInt(), 0x40400);
    // The other radar is still awaited: its own refusal is named too, and the window stays idle.
    answerProgram(*m_arlink[0], STATUS_FAIL);
    settle();
    EXPECT_EQ(mainDialogs(), (QStringList{"Radar Error: Failed to send platform settings to radar 2.",
                                          "Radar Error: Failed to send platform settings to radar 1."}));
    EXPECT_TRUE(h.active("settingsIdle"));
}

// Save, then Close: the window is gone, but what the radars answer (or fail to) is still told by the main
// window, whether Close came while the radars were programmed or before the save was even answered.
TEST_F(SettingsSave, AfterSaveThenCloseARefusingAndASilentRadarAreBothNamed) {
    // The refusal must land before the time-out, even on a loaded machine.
    model().setSettingsTimeoutsMs(3000, 100, WAIT_MS);
    h.start();
    connectSlots({0, 1});
    // In the first pass Close comes after the save was answered, in the second before it. Both
    // must end with the same requests and the same messages.
    const struct {
        const char* what;
        bool closeBeforeAnswer;
    } cases[] = {{"closed while the radars are programmed", false},
                 {"closed before the save is answered", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.raise("SettingsBtnClicked");
        // The text is "Edited 0" in the first pass and "Edited 1" in the second, so the second
        // pass has a real change too although the first was saved.
        model().settingsSetValue(Id::radarLabel, QStringLiteral("Edited %1").arg(c.closeBeforeAnswer), 0);
        // The probe keeps its requests over both passes, so the count before the save is the base
        // for "asked once".
        const size_t asked = programRequests(*m_arlink[0]).size();
        h.raise("SettingsSaveBtnClicked");
        if (c.closeBeforeAnswer) {
            h.raise("SettingsCancelBtnClicked");
            h.raise("SettingsCancelYes"); // the edits are still unsaved as far as the window knows
        }
        applyUpdate();
        if (!c.closeBeforeAnswer) {
            ASSERT_TRUE(h.active("settingsRadarSave"));
            h.raise("SettingsCancelBtnClicked");
        }
        // The window is closed while the programming goes on; the checks below show that closing
        // neither cancels nor repeats it.
        EXPECT_TRUE(h.active("settingsDialogClosed"));
        // Each radar asked once.
        EXPECT_EQ(programRequests(*m_arlink[0]).size(), asked + 1);
        EXPECT_EQ(programRequests(*m_arlink[1]).size(), asked + 1);
        EXPECT_EQ(programRequests(*m_arlink[0]).back().getSeq(),
                  programRequests(*m_arlink[1]).back().getSeq());
        h.m_signals.clear();
        answerProgram(*m_arlink[1], STATUS_FAIL);
        EXPECT_TRUE(waitFor([&] { return mainDialogs().size() == 2; }));
        // The two wordings tell two ends apart: "radar 2." comes at once with the refusal,
        // "radar(s) 1." after the 3000 ms time-out, which gathers the silent radars in one
        // message.
        EXPECT_EQ(mainDialogs(),
                  (QStringList{"Radar Error: Failed to send platform settings to radar 2.",
                               "Radar Error: Failed to send platform settings to radar(s) 1."}));
        EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
        EXPECT_TRUE(h.active("settingsDialogClosed") && h.active("settingsIdle"));

        // Nothing is left waiting: the silent radar's late answer changes nothing, and the next change
        // from elsewhere programs both radars once, as any change does.
        answerProgram(*m_arlink[0], STATUS_FAIL);
        const size_t before = programRequests(*m_arlink[0]).size();
        externalUpdate([](Config& cfg) { cfg.display.map = QStringLiteral("EsriStreet"); });
        EXPECT_EQ(programRequests(*m_arlink[0]).size(), before + 1);
        answerProgram(*m_arlink[0], STATUS_SUCCESS);
        answerProgram(*m_arlink[1], STATUS_SUCCESS);
        settle();
        // Still the two messages from before: the late refusal of radar 1 came after it was
        // already reported as silent, and the new run succeeded.
        EXPECT_EQ(mainDialogs().size(), 2);
        EXPECT_TRUE(h.active("settingsIdle"));
    }
}

// A save answered after Close with a refusal is told by the main window, not inside the hidden one.
TEST_F(SettingsSave, ASaveRefusedAfterCloseIsToldByTheMainWindow) {
    h.start();
    h.raise("SettingsBtnClicked");
    model().settingsSetValue(Id::radarLabel, QStringLiteral("North"), 0);
    h.raise("SettingsSaveBtnClicked");
    // Close asks first, since the edits are not saved yet, and Yes closes the window with the
    // request still unanswered.
    h.raise("SettingsCancelBtnClicked");
    h.raise("SettingsCancelYes");
    h.m_signals.clear();
    // The configuration is left unchanged: nothing is indicated, and the refusal is the one thing
    // the model hears.
    applyUpdate(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_STATE), false);
    EXPECT_TRUE(waitFor([&] { return !mainDialogs().isEmpty(); }));
    EXPECT_EQ(mainDialogs(), QStringList{"Save Failed: The configuration was not saved.\nReason: STATE"});
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
    EXPECT_TRUE(h.active("settingsDialogClosed") && h.active("settingsIdle"));
}

// A save left by Close and answered while the reopened window runs the same action again is told as after
// Close: the second save keeps its window, its edits and its file, and completes with its own answer.
TEST_F(SettingsSave, ASaveAnsweredAfterCloseLeavesTheNextSaveAlone) {
    const QString first = QDir::current().absoluteFilePath(QStringLiteral("../RadarConfig/First.json"));
    const QString second = QDir::current().absoluteFilePath(QStringLiteral("../RadarConfig/Second.json"));
    const struct {
        const char* what;
        const char* button;
        const char* state;
        bool saveAs;
        const char* firstStatus;
        QStringList mainDialogs;
    } cases[] = {
        {"save as, the first saved", "SettingsSaveAsBtnClicked", "settingsSaveAs", true, STATUS_SUCCESS, {}},
        {"save, the first refused",
         "SettingsSaveBtnClicked",
         "settingsSave",
         false,
         STATUS_FAIL,
         {"Save Failed: The configuration was not saved.\nReason: STATE"}},
    };
    h.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew in each pass, because the save-as case leaves Second.json as the configured
        // path for the case after it.
        const QString pathBefore = Config::getInstance()->application.radarConfigPath;
        const QString edited = QStringLiteral("Second ") + c.state;
        h.raise("SettingsBtnClicked");
        model().settingsSetValue(Id::radarLabel, QStringLiteral("First ") + c.state, 0);
        h.raise(c.button);
        if (c.saveAs) {
            model().fileSelected(QUrl::fromLocalFile(first).toString());
            settle();
        }
        const auto sent = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
        ASSERT_FALSE(sent.empty());
        // Kept from here because the second save sends a later request and applyUpdate() answers
        // the last one sent. The first save can then be answered by hand under its own number.
        const ConfigMgrUpdateReq firstSave = decoded<ConfigMgrUpdateReq>(*sent.back());
        h.raise("SettingsCancelBtnClicked");
        h.raise("SettingsCancelYes");
        ASSERT_TRUE(h.active("settingsDialogClosed"));

        // The reopened window starts the same action, so both saves are in the same state and
        // differ by their request alone.
        h.raise("SettingsBtnClicked");
        model().settingsSetValue(Id::radarLabel, edited, 0);
        h.raise(c.button);
        h.m_signals.clear();
        const bool saved = c.firstStatus == QLatin1String(STATUS_SUCCESS);
        if (saved) {
            // A first save that succeeded becomes the live configuration even though its window is
            // closed. The edits of the second save must survive this outside change.
            externalUpdate([&](Config& cfg) { cfg = *firstSave.getNewConfig(); });
        }
        ConfigMgrUpdateRsp answer(QString::fromLatin1(c.firstStatus),
                                  QString::fromLatin1(saved ? REASON_CONFIG : REASON_STATE),
                                  QStringLiteral("ConfigMgr"));
        answer.setSeq(firstSave.getSeq());
        h.deliver(answer, QStringLiteral("ConfigMgr"));
        settle();
        EXPECT_TRUE(waitFor([&] { return mainDialogs().size() == c.mainDialogs.size(); }));
        EXPECT_EQ(mainDialogs(), c.mainDialogs);
        EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
        // The answer to the first save must not be taken as the end of the second: the state, the
        // edited label and the unsaved mark are those of the second save.
        EXPECT_TRUE(h.active(c.state));
        EXPECT_EQ(staged().radars[0].general.label, edited);
        EXPECT_TRUE(model().settingsModified());

        if (c.saveAs) {
            model().fileSelected(QUrl::fromLocalFile(second).toString());
            settle();
        }
        // The last request is now the one of the second save, so this is its own answer, and only
        // here does the window become idle.
        applyUpdate();
        EXPECT_TRUE(h.active("settingsIdle"));
        EXPECT_EQ(Config::getInstance()->radars[0].general.label, edited);
        // Save as moves the configured path to the second file and leaves no trace of First.json;
        // a plain save keeps the path it found.
        EXPECT_EQ(Config::getInstance()->application.radarConfigPath, c.saveAs ? second : pathBefore);
        EXPECT_FALSE(model().settingsModified());
        // Nothing is unsaved, so this closes without a question and the next case starts from a
        // closed window.
        h.raise("SettingsCancelBtnClicked");
    }
}

// Answered while Close asks about the edits, the save leaves nothing unsaved: after "No" a second Close
// closes at once.
TEST_F(SettingsSave, ASaveAnsweredWhileCloseAsksLeavesNothingUnsaved) {
    h.start();
    h.raise("SettingsBtnClicked");
    model().settingsSetValue(Id::radarLabel, QStringLiteral("North"), 0);
    h.raise("SettingsSaveBtnClicked");
    h.raise("SettingsCancelBtnClicked");
    // The question is open while the save is still awaited: the edits count as unsaved until the
    // answer comes.
    ASSERT_TRUE(h.active("settingsCancel"));
    applyUpdate();
    // This is the No to the question. The answer taken meanwhile has renewed the staging copy, so
    // the second Close has nothing to ask about.
    h.raise("SettingsReturnToIdle");
    EXPECT_TRUE(h.active("settingsDialogOpened") && h.active("settingsIdle"));
    EXPECT_FALSE(model().settingsModified());
    EXPECT_EQ(staged().radars[0].general.label, "North");
    h.m_signals.clear();
    h.raise("SettingsCancelBtnClicked");
    EXPECT_EQ(h.m_signals.count("closeSettingsDialog"), 1);
}

TEST_F(SettingsSave, SilentRadarsAreNamedOnceAfterTheTimeOut) {
    // The three times are, in order, the wait for the radars, the window in which sensor samples
    // are collected, and the wait for a sync answer. Just the first is short here.
    model().setSettingsTimeoutsMs(200, 100, 3000);
    h.start();
    connectSlots({0, 2});
    h.raise("SettingsSaveBtnClicked");
    applyUpdate();
    ASSERT_TRUE(h.active("settingsRadarSave"));
    EXPECT_TRUE(waitFor([&] { return h.active("settingsIdle"); }));
    // Longer than the 200 ms time-out, so a timer that fired again would add a second message.
    // Slots 0 and 2 appear as radars 1 and 3.
    settle(300);
    EXPECT_EQ(mainDialogs(), QStringList{"Radar Error: Failed to send platform settings to radar(s) 1, 3."});
}

TEST_F(SettingsSave, InvalidInputOrAFailedUpdateIsShownAndNothingIsLost) {
    h.start();
    connectSlots({0});
    // -61 lies just below the limit of -60. Radar 2 is not connected, yet its range is checked as
    // well: validation covers the whole configuration, not the radars in use.
    staged().radars[0].fov.fovAzMinSearchDegree = -61;
    staged().radars[1].fov.maxRangeMeter = 6000;
    h.m_config.model(0).m_received.clear();
    h.raise("SettingsSaveBtnClicked");
    EXPECT_EQ(settingsDialogs(), QStringList{"Incorrect Inputs: The following input fields are invalid:\n"
                                             "     Radar 1: Search Az Min\n     Radar 2: Range Max"});
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrUpdateReq").empty());
    h.raise("SettingsReturnToIdle");
    EXPECT_TRUE(h.active("settingsIdle"));

    // The configuration manager refuses the update outright: the window says so, the edits stay.
    staged().radars[0].fov.fovAzMinSearchDegree = -60;
    staged().radars[1].fov.maxRangeMeter = 2000;
    model().settingsSetValue(Id::radarLabel, QStringLiteral("North"), 0);
    h.m_signals.clear();
    h.raise("SettingsSaveBtnClicked");
    applyUpdate(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_STATE), false);
    EXPECT_EQ(settingsDialogs(), QStringList{"Save Failed: The configuration was not saved.\nReason: STATE"});
    EXPECT_TRUE(model().settingsModified());
    EXPECT_EQ(staged().radars[0].general.label, "North");
    // A refused update must not reach the radars, as they would then run with settings that are
    // not in force.
    EXPECT_TRUE(programRequests(*m_arlink[0]).empty());
    h.raise("SettingsReturnToIdle");

    // Stored for this run but not in the files: still counted as unsaved, and no success taken.
    h.raise("SettingsSaveBtnClicked");
    // Here the live configuration does take the new values, since changeConfig keeps its default;
    // the file error alone keeps the settings marked as modified.
    applyUpdate(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_FILE));
    EXPECT_TRUE(model().settingsModified());
}

TEST_F(SettingsSave, CancelClosesAtOnceOrAsksFirst) {
    h.start();
    h.raise("SettingsBtnClicked");
    EXPECT_TRUE(h.active("settingsDialogOpened"));
    // The signal's argument tells the window whether a radar is connected: false here, and true
    // after slot 1 is connected further down.
    EXPECT_EQ(h.m_signals.of("displaySettingsDialog").last()[0].toBool(), false);
    h.raise("SettingsCancelBtnClicked");
    EXPECT_EQ(h.m_signals.count("closeSettingsDialog"), 1);
    EXPECT_TRUE(h.active("settingsDialogClosed"));
    EXPECT_TRUE(h.active("settingsIdle"));

    connectSlots({1});
    h.raise("SettingsBtnClicked");
    EXPECT_EQ(h.m_signals.of("displaySettingsDialog").last()[0].toBool(), true);
    // The live value again leaves nothing to ask about; another value does.
    const float liveLat = Config::getInstance()->radars[0].physical.latitude;
    model().settingsSetValue(Id::latitude, QString::number(liveLat, 'f', 7), 0);
    EXPECT_FALSE(model().settingsModified());
    model().settingsSetValue(Id::latitude, QStringLiteral("12.25"), 0);
    h.m_signals.clear();
    h.raise("SettingsCancelBtnClicked");
    ASSERT_EQ(h.m_signals.count("settingsDialog"), 1);
    const QVariantList question = h.m_signals.of("settingsDialog").first();
    EXPECT_EQ(question[1].toString(), "Config changes have been made, are you sure you want to cancel?");
    EXPECT_EQ(question[2].toInt(), 0x14000);
    h.raise("SettingsReturnToIdle"); // No
    EXPECT_TRUE(h.active("settingsDialogOpened"));
    // No returns to the open window with the edit still staged; Yes, below, puts the live value
    // back.
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, 12.25f);
    h.raise("SettingsCancelBtnClicked");
    h.raise("SettingsCancelYes");
    EXPECT_TRUE(h.active("settingsDialogClosed"));
    EXPECT_FALSE(model().settingsModified());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, liveLat);
    EXPECT_EQ(h.m_signals.count("closeSettingsDialog"), 1);
}

TEST_F(SettingsSave, AnUpdateFromElsewhereKeepsUnsavedEditsAndProgramsEveryConnectedRadar) {
    Config::getInstance()->radars[1].general.productMode = ProductModeId::BRENVO;
    Config::getInstance()->radars[1].fov.minRangeMeter = 100;
    h.start();
    connectSlots({0, 1});
    // Two edits of different kinds, one of a radar and one that belongs to no radar, so the merge
    // with the outside change is checked for both.
    model().settingsSetValue(Id::latitude, QStringLiteral("33.5"), 0);
    model().settingsSetValue(Id::waypoint2Label, QStringLiteral("Gate"));

    // The display tab turns radar 2 and changes the map: the edits stay, the outside change is taken in.
    externalUpdate([](Config& c) {
        c.display.map = QStringLiteral("EsriStreet");
        c.radars[1].physical.headingDegree = 77.0f;
    });
    EXPECT_TRUE(model().settingsModified());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, 33.5f);
    EXPECT_EQ(staged().wayPoints[1].label, "Gate");
    EXPECT_EQ(staged().display.map, "EsriStreet");
    EXPECT_FLOAT_EQ(staged().radars[1].physical.headingDegree, 77.0f);
    // Every connected radar gets its platform settings, under one number, the unchanged one too.
    ASSERT_EQ(programRequests(*m_arlink[0]).size(), 1u);
    ASSERT_EQ(programRequests(*m_orvel[1]).size(), 1u);
    EXPECT_EQ(programRequests(*m_arlink[0])[0].getCmdGroup(), 9);
    EXPECT_EQ(programRequests(*m_orvel[1])[0].getCmdGroup(), 14);
    EXPECT_EQ(programRequests(*m_arlink[0])[0].getSeq(), programRequests(*m_orvel[1])[0].getSeq());
    EXPECT_TRUE(programRequests(*m_arlink[1]).empty());
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    answerProgram(*m_orvel[1], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));

    // A change that is no radar's (a global mask) programs them all the same; the saved edits then carry
    // the outside change too.
    externalUpdate([](Config& c) { c.globalMasks.rcsMax += 1; });
    EXPECT_EQ(programRequests(*m_arlink[0]).size(), 2u);
    EXPECT_EQ(programRequests(*m_orvel[1]).size(), 2u);
    EXPECT_TRUE(model().settingsModified());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, 33.5f);
    // The run has to end before Save is clicked: with both answers in, the window is idle again
    // and can take the click.
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    answerProgram(*m_orvel[1], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));
    h.raise("SettingsSaveBtnClicked");
    // The update replaces the live configuration as a whole with the staged one. The heading of 77
    // and the new map survive only because they were merged into the staging copy beforehand.
    applyUpdate();
    const Config& live = *Config::getInstance();
    EXPECT_FLOAT_EQ(live.radars[0].physical.latitude, 33.5f);
    EXPECT_FLOAT_EQ(live.radars[1].physical.headingDegree, 77.0f);
    EXPECT_EQ(live.display.map, "EsriStreet");

    // Without unsaved edits the staging copy is simply taken anew.
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    answerProgram(*m_orvel[1], STATUS_SUCCESS);
    EXPECT_TRUE(mainDialogs().isEmpty());
    // With nothing unsaved there is nothing to merge, so the label appears in the staging copy and
    // the settings still count as unmodified.
    externalUpdate([](Config& c) { c.radars[3].general.label = QStringLiteral("Far"); });
    EXPECT_EQ(staged().radars[3].general.label, "Far");
    EXPECT_FALSE(model().settingsModified());
}

TEST_F(SettingsSave, SaveAsAndOpenGoThroughTheConfigurationManager) {
    h.start();
    h.m_config.model(0).m_received.clear();
    h.m_signals.clear();
    h.raise("SettingsSaveAsBtnClicked");
    ASSERT_FALSE(h.m_signals.of("openFileDialog").isEmpty());
    EXPECT_EQ(h.m_signals.of("openFileDialog").first()[0].toInt(), GuiMgrModel::SAVE_AS);
    const QString target = QDir::current().absoluteFilePath(QStringLiteral("../RadarConfig/Other.json"));
    // A name that does not fit a configuration file sends no request. The window needs a return to
    // idle before Save as can be clicked again.
    model().fileSelected(QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")).toString());
    settle();
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrUpdateReq").empty());
    h.raise("SettingsReturnToIdle");
    h.raise("SettingsSaveAsBtnClicked");
    model().fileSelected(QUrl::fromLocalFile(target).toString());
    settle();
    const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(updates.size(), 1u);
    // The new path travels inside the configuration that is sent, so the file name and the content
    // arrive in one request.
    EXPECT_EQ(decoded<ConfigMgrUpdateReq>(*updates[0]).getNewConfig()->application.radarConfigPath, target);
    applyUpdate();
    EXPECT_TRUE(h.active("settingsIdle"));

    h.raise("SettingsOpenBtnClicked");
    model().fileSelected(QUrl::fromLocalFile(target).toString());
    settle();
    const auto loads = h.sentTo(h.m_config, "ConfigMgrLoadReq");
    ASSERT_EQ(loads.size(), 1u);
    const ConfigMgrLoadReq load = decoded<ConfigMgrLoadReq>(*loads[0]);
    EXPECT_EQ(load.getFilePath(), target);
    EXPECT_TRUE(load.getSourcePath().isEmpty());
    // An answer to another request is not this one's.
    ConfigMgrLoadRsp other(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                           QStringLiteral("ConfigMgr"));
    // Any other number will do; the state must stay settingsOpen until the answer with the number
    // of this request comes.
    other.setSeq(load.getSeq() + 7);
    h.deliver(other, QStringLiteral("ConfigMgr"));
    EXPECT_TRUE(h.active("settingsOpen"));
    ConfigMgrLoadRsp answer(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                            QStringLiteral("ConfigMgr"));
    answer.setSeq(load.getSeq());
    h.deliver(answer, QStringLiteral("ConfigMgr"));
    EXPECT_TRUE(h.active("settingsIdle"));
}

TEST_F(SettingsSave, PagesAndRadarStatesReachTheViews) {
    // With a decimal comma as the default, "12.500000" shows that the page values are written
    // independently of the locale, as the parser that reads them back needs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Config::getInstance()->radars[1].general.productMode = ProductModeId::BRENVO;
    Config::getInstance()->wayPoints[0].latitude = 12.5f;
    h.start();
    h.m_signals.clear();
    h.raise("WaypointsTabClicked");
    ASSERT_EQ(h.m_signals.count("settingsReadValues"), 1);
    const QVariantList read = h.m_signals.of("settingsReadValues").first();
    EXPECT_EQ(read[0].toInt(), GuiMgrModel::WAYPOINTS);
    const QStringList values = read[1].toStringList();
    // The list has one entry per field, and the field's SettingsConfigId is its index. A field
    // added to the enumeration changes this count and the positions after it.
    ASSERT_EQ(values.size(), 62);
    EXPECT_EQ(values[static_cast<int>(Id::waypoint1Latitude)], "12.500000");
    // What the page shows, typed back, reads as the same number and changes nothing.
    model().settingsSetValue(Id::waypoint1Latitude, values[static_cast<int>(Id::waypoint1Latitude)]);
    EXPECT_FALSE(model().settingsModified());
    QLocale::setDefault(QLocale::c());

    connectSlots({1});
    EXPECT_EQ(h.m_signals.of("setSettingsConnectedState").last(), (QVariantList{1, true}));
    model().wpCopyClicked(1);
    // Slot 9 does not exist and must be ignored, so the signal counted below comes from slot 1
    // alone.
    model().wpCopyClicked(9);
    settle();
    ASSERT_EQ(h.m_signals.count("setWpLatLong"), 1);
    EXPECT_EQ(h.m_signals.of("setWpLatLong").first()[0].toInt(), 1);
    EXPECT_EQ(model().getFpgaVersion(), Config::getInstance()->fpgaVersion);
}

} // namespace

namespace {

// ---- the settings actions -----------------------------------------------------------------------

class SettingsActions : public SettingsSave {
protected:
    // For events that carry a slot number, which h.raise() with its bare names does not supply.
    // The settle() lets the model handle the event before the test looks at the result.
    template <typename T> void click(int slot) {
        T event(slot);
        model().raiseEvent(event);
        settle();
    }
    // Joins without a final line end, so the text splits into exactly count commands; a trailing
    // one would add an empty command and shift the limit by one.
    QString lines(int count, const QString& stem = QStringLiteral("CMD ")) {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            out << stem + QString::number(i);
        }
        return out.join(QLatin1Char('\n'));
    }
    // The signal must have been emitted since the last clear, because last() needs a list that is
    // not empty.
    QVariantList lastOf(const char* signal) { return h.m_signals.of(QString::fromLatin1(signal)).last(); }

    // Not started by the fixture. A test in which a sync asks the platform for its position starts
    // it itself, before the harness.
    ProbeController m_platform{QStringLiteral("PlatformMgr"), 1};
};

TEST_F(SettingsActions, TheEditorKeepsAtMost199LinesPerRadarAndChecksEveryRadarBeforeStoringAny) {
    h.start();
    click<GuiAddCmdsEditClicked>(1);
    EXPECT_TRUE(h.active("addCmdsEdit"));
    EXPECT_EQ(h.m_signals.count("displayAddCmdsDialog"), 1);
    EXPECT_EQ(lastOf("updateAddCmdsDisplay"), (QVariantList{1, QString()}));

    // Clone puts this text on every radar; the tab click then hands over the text of the tab being
    // left and moves to radar 3, whose text the saves below replace.
    model().sendAddCmdsCloneText(QStringLiteral("A\n\nB"));
    settle();
    model().sendGuiAddCmdsTabClicked(QStringLiteral("A\n\nB"), 3);
    settle();
    struct Case {
        int lineCount;
        bool stored;
    };
    // The refused size comes first, while nothing is stored yet, so the empty lists prove that the
    // cloned texts of the other radars were held back too.
    for (const Case& c : {Case{200, false}, Case{199, true}}) {
        SCOPED_TRACE(c.lineCount);
        h.m_signals.clear();
        model().sendAddCmdsSaveText(lines(c.lineCount));
        settle();
        EXPECT_EQ(h.m_signals.count("settingsAddCmdsDisable"), 1);
        if (!c.stored) {
            EXPECT_EQ(settingsDialogs(),
                      QStringList{"Warning: Exceeded number of Additional Commands. Please try again."});
            // The three radars before the refused one are untouched too.
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(staged().radars[i].additionalCmds.isEmpty()) << i;
            }
            h.raise("SettingsReturnToIdle"); // OK
        } else {
            EXPECT_TRUE(settingsDialogs().isEmpty());
            EXPECT_EQ(staged().radars[3].additionalCmds.size(), 199);
            // The blank line is kept as an empty command, so the text comes back from the list
            // unchanged.
            EXPECT_EQ(staged().radars[0].additionalCmds, (QStringList{"A", "", "B"}));
            EXPECT_TRUE(model().settingsModified());
        }
        EXPECT_TRUE(h.active("addCmdsEdit"));
    }

    // A pasted text with CR LF line ends gives the same commands, without carriage returns.
    model().sendAddCmdsSaveText(QStringLiteral("X\r\nY"));
    settle();
    EXPECT_EQ(staged().radars[3].additionalCmds, (QStringList{"X", "Y"}));
    // The text equals the stored one, so the editor closes without a question.
    model().sendGuiAddCmdsCloseClicked(QStringLiteral("X\nY"));
    settle();
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_EQ(h.m_signals.count("closeAddCmdsDialog"), 1);
    click<GuiAddCmdsEditClicked>(0);
    EXPECT_EQ(lastOf("updateAddCmdsDisplay"), (QVariantList{0, QStringLiteral("A\n\nB")}));
}

TEST_F(SettingsActions, ClosingAfterEditsAsksAndYesRestoresEveryText) {
    Config::getInstance()->radars[0].additionalCmds = QStringList{"ONE", "TWO"};
    h.start();
    click<GuiAddCmdsEditClicked>(0);
    // Leaving a tab keeps its text in the editor but stores nothing in the staging copy; that is
    // why Close has something to ask about.
    model().sendGuiAddCmdsTabClicked(QStringLiteral("ONE"), 1);
    settle();
    h.m_signals.clear();
    model().sendGuiAddCmdsCloseClicked(QString());
    settle();
    ASSERT_EQ(h.m_signals.count("settingsDialog"), 1);
    EXPECT_EQ(lastOf("settingsDialog")[1].toString(),
              "Additional Commands have been changed, are you sure you want to cancel?");
    EXPECT_EQ(lastOf("settingsDialog")[2].toInt(), 0x14000);
    h.raise("SettingsReturnToIdle"); // No: back to the edits
    EXPECT_TRUE(h.active("addCmdsEdit"));
    EXPECT_EQ(model().addCmdsText()[0], "ONE");
    // Clear empties the texts of all radars, not just the tab on show, as the loop below checks.
    h.raise("AddCmdsClearInd");
    for (const QString& text : model().addCmdsText()) {
        EXPECT_TRUE(text.isEmpty());
    }
    model().sendGuiAddCmdsCloseClicked(QString());
    settle();
    h.raise("SettingsCancelYes");
    EXPECT_TRUE(h.active("settingsIdle"));
    // Yes takes the texts back from the staging copy. Nothing was stored in between, so the
    // commands are the configured ones and the settings count as unmodified.
    EXPECT_EQ(model().addCmdsText()[0], "ONE\nTWO");
    EXPECT_EQ(staged().radars[0].additionalCmds, (QStringList{"ONE", "TWO"}));
    EXPECT_FALSE(model().settingsModified());
}

// Storing the editor's texts is an edit of the staging copy even when they are the live ones.
TEST_F(SettingsActions, StoringTheCommandsMarksTheSettingsModified) {
    Config::getInstance()->radars[0].additionalCmds = QStringList{"ONE", "TWO"};
    h.start();
    h.raise("SettingsBtnClicked");
    click<GuiAddCmdsEditClicked>(0);
    model().sendAddCmdsSaveText(QStringLiteral("ONE\nTWO"));
    settle();
    EXPECT_TRUE(h.active("addCmdsEdit"));
    EXPECT_TRUE(model().settingsModified());
    // The editor itself has no unsaved text and closes at once; the question comes later, from the
    // settings window, because of the stored edit.
    model().sendGuiAddCmdsCloseClicked(QStringLiteral("ONE\nTWO"));
    settle();
    ASSERT_TRUE(h.active("settingsIdle"));
    h.m_signals.clear();
    h.raise("SettingsCancelBtnClicked");
    EXPECT_EQ(settingsDialogs(),
              QStringList{"Changes: Config changes have been made, are you sure you want to cancel?"});
    EXPECT_TRUE(h.active("settingsDialogOpened"));
}

TEST_F(SettingsActions, WithARadarConnectedTheEditorOnlyShows) {
    Config::getInstance()->radars[2].additionalCmds = QStringList{"SHOWN"};
    h.start();
    connectSlots({0});
    click<GuiAddCmdsEditClicked>(0);
    EXPECT_TRUE(h.active("addCmdsConnected"));
    EXPECT_EQ(h.m_signals.count("settingsAddCmdsConnected"), 1);
    // The text passed in is dropped and the tab shows what the configuration holds: with a radar
    // connected the commands cannot be edited.
    model().sendGuiAddCmdsTabClicked(QStringLiteral("edited"), 2);
    settle();
    EXPECT_EQ(lastOf("updateAddCmdsDisplay"), (QVariantList{2, QStringLiteral("SHOWN")}));
    model().sendAddCmdsSaveText(QStringLiteral("edited"));
    settle();
    EXPECT_EQ(staged().radars[2].additionalCmds, QStringList{"SHOWN"});
    // The text differs from the stored one, yet closing asks nothing, since the view had no edits
    // to lose.
    model().sendGuiAddCmdsCloseClicked(QStringLiteral("edited"));
    settle();
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
}

TEST_F(SettingsActions, ScriptGenerationAsksForASaveFirstAndReportsTheOutcome) {
    h.start();
    // The unsaved edit is what blocks the generation: the script would otherwise not match what
    // the window shows.
    model().settingsSetValue(Id::radarLabel, QStringLiteral("Unsaved"), 1);
    click<GuiSettingsGenerateBtnClicked>(1);
    EXPECT_EQ(settingsDialogs(),
              QStringList{"Changes: Config changes have been made, please save before generating script."});
    EXPECT_TRUE(h.m_signals.of("openFileDialog").isEmpty());
    h.raise("SettingsCancelBtnClicked"); // not handled while the notice is up
    h.raise("SettingsReturnToIdle");
    h.raise("SettingsCancelBtnClicked");
    h.raise("SettingsCancelYes");
    EXPECT_FALSE(model().settingsModified());

    h.m_signals.clear();
    click<GuiSettingsGenerateBtnClicked>(1);
    ASSERT_FALSE(h.m_signals.of("openFileDialog").isEmpty());
    EXPECT_EQ(lastOf("openFileDialog")[0].toInt(), GuiMgrModel::GENERATE);
    // 5 + 51 + 4 = 60 characters, more than the 50 that the message shows, so the text must be cut
    // to the last 50 behind three dots.
    const QString path = QStringLiteral("/tmp/") + QString(51, QLatin1Char('s')) + QStringLiteral(".txt");
    ASSERT_EQ(path.size(), 60);
    model().fileSelected(QUrl::fromLocalFile(path).toString());
    settle();
    const auto requests = h.sentTo(*m_arlink[1], "RadarMgrGenScriptReq");
    ASSERT_EQ(requests.size(), 1u);
    const RadarMgrGenScriptReq request = decoded<RadarMgrGenScriptReq>(*requests[0]);
    EXPECT_EQ(request.getPath(), path);
    // Only the answer of the radar asked, under its number, counts.
    RadarMgrGenScriptRsp foreign(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                                 m_arlink[2]->getName(), path);
    // The number is right and the sender wrong: number and sender must both fit before an answer
    // counts.
    foreign.setSeq(request.getSeq());
    h.deliver(foreign, m_arlink[2]->getName());
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
    RadarMgrGenScriptRsp done(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                              m_arlink[1]->getName(), path);
    done.setSeq(request.getSeq());
    h.deliver(done, m_arlink[1]->getName());
    EXPECT_EQ(settingsDialogs(),
              QStringList{"Script Generation Complete!: Generated script at:\n..." + path.right(50) +
                          "\n\nThe script holds the radar's passwords: only your user account can read it. "
                          "Keep it safe."});
    h.raise("SettingsReturnToIdle");

    click<GuiSettingsGenerateBtnClicked>(1);
    model().fileSelected(QUrl::fromLocalFile(path).toString());
    settle();
    const RadarMgrGenScriptReq again =
        decoded<RadarMgrGenScriptReq>(*h.sentTo(*m_arlink[1], "RadarMgrGenScriptReq").back());
    RadarMgrGenScriptRsp failed(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_FILE),
                                m_arlink[1]->getName());
    failed.setSeq(again.getSeq());
    h.deliver(failed, m_arlink[1]->getName());
    // A failure is told by the main window and leaves the settings window idle, whereas the
    // success above stays up in the settings window until its OK.
    EXPECT_EQ(mainDialogs(), QStringList{"Script Generation: Failed to generate script."});
    EXPECT_TRUE(h.active("settingsIdle"));
}

// A generation asked for before Close is still told, by the main window, and its answer leaves alone
// whatever the reopened window does by then.
TEST_F(SettingsActions, AScriptAnsweredAfterCloseIsStillTold) {
    m_platform.start();
    h.start();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("script.txt"));
    // Opens the window, starts a generation for the slot and closes the window again, returning
    // the request that is still unanswered. Calling it twice leaves two generations pending at
    // once.
    auto generate = [&](int slot) {
        h.raise("SettingsBtnClicked");
        click<GuiSettingsGenerateBtnClicked>(slot);
        model().fileSelected(QUrl::fromLocalFile(path).toString());
        settle();
        // Decoded before the next click, which may record further events beside it.
        const auto requests = h.sentTo(*m_arlink[slot], "RadarMgrGenScriptReq");
        EXPECT_FALSE(requests.empty());
        const RadarMgrGenScriptReq request =
            requests.empty() ? RadarMgrGenScriptReq() : decoded<RadarMgrGenScriptReq>(*requests.back());
        h.raise("SettingsCancelBtnClicked");
        EXPECT_TRUE(h.active("settingsDialogClosed") && h.active("settingsIdle"));
        return request;
    };
    const RadarMgrGenScriptReq first = generate(0);
    const RadarMgrGenScriptReq second = generate(1);
    // The window is open again and busy with the GPS when the answers come.
    h.raise("SettingsBtnClicked");
    // A different action than the one being answered, so an answer that wrongly ended the current
    // state would show.
    click<GuiSettingsSyncGpsBtnClicked>(2);
    ASSERT_TRUE(h.active("settingsSyncGps"));
    h.m_signals.clear();
    RadarMgrGenScriptRsp done(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                              m_arlink[0]->getName(), path);
    done.setSeq(first.getSeq());
    h.deliver(done, m_arlink[0]->getName());
    RadarMgrGenScriptRsp failed(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_FILE),
                                m_arlink[1]->getName());
    failed.setSeq(second.getSeq());
    h.deliver(failed, m_arlink[1]->getName());
    EXPECT_TRUE(waitFor([&] { return mainDialogs().size() == 2; }));
    EXPECT_EQ(
        mainDialogs(),
        (QStringList{"Script Generation Complete!: Generated script at:\n" + GuiMgrModel::elidePath(path) +
                         "\n\nThe script holds the radar's passwords: only your user account can read it. "
                         "Keep it safe.",
                     "Script Generation: Failed to generate script."}));
    EXPECT_EQ(h.m_signals.of("displayDialog")[0][2].toInt(), 0x400);
    EXPECT_EQ(h.m_signals.of("displayDialog")[1][2].toInt(), 0x40400);
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
    EXPECT_TRUE(h.active("settingsSyncGps"));
    // Each answer is taken once.
    h.deliver(done, m_arlink[0]->getName());
    settle();
    EXPECT_EQ(mainDialogs().size(), 2);
}

TEST_F(SettingsActions, GpsFromThePlatformOrFromABrenvoRadar) {
    RadarConfig& brenvo = Config::getInstance()->radars[1];
    brenvo.general.productMode = ProductModeId::BRENVO;
    const float talvexHeading = Config::getInstance()->radars[0].physical.headingDegree;
    m_platform.start();
    h.start();

    // A Talvex radar has its position taken from the platform manager; the Brenvo radar further
    // down is asked itself, through GuiGetGpsDataReq.
    click<GuiSettingsSyncGpsBtnClicked>(0);
    auto answerPlatform = [&](const char* status, const char* reason, const QGeoCoordinate& where) {
        const auto requests = h.sentTo(m_platform, "PlatformMgrCoordReq");
        ASSERT_FALSE(requests.empty());
        PlatformMgrCoordRsp response(QString::fromLatin1(status), QString::fromLatin1(reason),
                                     QStringLiteral("PlatformMgr"), 1, where);
        response.setSeq(decoded<PlatformMgrCoordReq>(*requests.back()).getSeq());
        h.deliver(response, QStringLiteral("PlatformMgr"));
    };
    answerPlatform(STATUS_FAIL, REASON_HARDWARE, QGeoCoordinate());
    EXPECT_EQ(settingsDialogs(), QStringList{"GPS Error: GPS could not be synced.\nError: HARDWARE"});
    EXPECT_EQ(h.m_signals.count("setGpsBtnNotAvailToughbook"), 1);
    // The error message holds the window in the sync until the OK, and a new sync can start only
    // after that.
    h.raise("SettingsReturnToIdle");
    click<GuiSettingsSyncGpsBtnClicked>(0);
    answerPlatform(STATUS_SUCCESS, REASON_NONE, QGeoCoordinate(10.5, 20.25, 30.0));
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, 10.5f);
    EXPECT_FLOAT_EQ(staged().radars[0].physical.longitude, 20.25f);
    EXPECT_FLOAT_EQ(staged().radars[0].physical.altitudeMeter, 30.0f);
    // The platform answer has a coordinate but no direction, so the heading must keep its
    // configured value. The Brenvo answer brings one, and there it is stored.
    EXPECT_FLOAT_EQ(staged().radars[0].physical.headingDegree, talvexHeading);
    EXPECT_TRUE(model().settingsModified());

    click<GuiSettingsSyncGpsBtnClicked>(1);
    EXPECT_EQ(h.slotsOf<GuiGetGpsDataReq>("GuiGetGpsDataReq"), QList<int>{1});
    // Data of another slot neither ends the sync nor is stored, even though it looks like a
    // complete answer.
    GuiGpsDataInd otherSlot(2, QGeoCoordinate(1, 1, 1), 5.0f);
    h.deliver(otherSlot);
    EXPECT_TRUE(h.active("settingsSyncGps"));
    GuiGpsDataInd data(1, QGeoCoordinate(-33.0, 151.0, -20.0), 45.0f);
    h.deliver(data);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_FLOAT_EQ(staged().radars[1].physical.headingDegree, 45.0f);
    EXPECT_FLOAT_EQ(staged().radars[1].physical.altitudeMeter, -20.0f);

    h.m_signals.clear();
    // The third time bounds the wait for the sync answer; this time no data is delivered and the
    // message must come from that timer.
    model().setSettingsTimeoutsMs(3000, 100, 200);
    click<GuiSettingsSyncGpsBtnClicked>(1);
    EXPECT_TRUE(waitFor([&] { return !h.m_signals.of("settingsDialog").isEmpty(); }));
    EXPECT_EQ(settingsDialogs(),
              QStringList{"GPS Error: GPS could not be synced.\nError: GPS response timeout."});
}

TEST_F(SettingsActions, SensorOrientationIsStoredAndOutOfLimitValuesAreReported) {
    Config::getInstance()->radars[3].general.productMode = ProductModeId::BRENVO;
    h.start();
    click<GuiSettingsSyncImuBtnClicked>(0);
    EXPECT_EQ(lastOf("setImuBtnWaiting"), QVariantList{0});
    EXPECT_EQ(h.slotsOf<GuiImuStartCollectReq>("GuiImuStartCollectReq"), QList<int>{0});
    // The collection window closes on its own.
    EXPECT_TRUE(waitFor([&] { return !h.raised("GuiImuStopCollectReq").empty(); }));
    GuiImuDataInd limit(0, 30.0f, 1.0f); // the limits are strict
    h.deliver(limit);
    // The value is stored although it is questioned: the limits are a suggestion, and the message
    // is a warning rather than a refusal. The pitch of exactly 30 triggers it, the roll of 1 is
    // within its limits.
    EXPECT_FLOAT_EQ(staged().radars[0].physical.pitchDegree, 30.0f);
    EXPECT_EQ(settingsDialogs(),
              QStringList{QString::fromUtf8("IMU Warning: Pitch and/or roll not within suggested "
                                            "limits.\n\t30.0° > pitch > -30.0°\n\t5.0° > roll > -5.0°")});
    EXPECT_TRUE(h.active("settingsSyncImu"));
    // The button becomes available again with the OK, not with the arrival of the data.
    h.raise("SettingsReturnToIdle");
    EXPECT_EQ(lastOf("setImuBtnAvail"), QVariantList{0});

    click<GuiSettingsSyncImuBtnClicked>(0);
    GuiImuDataInd level(0, 2.0f, -1.0f);
    h.deliver(level);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_FLOAT_EQ(staged().radars[0].physical.rollDegree, -1.0f);

    // A Brenvo radar's own values are never questioned.
    h.m_signals.clear();
    click<GuiSettingsSyncImuBtnClicked>(3);
    // Both angles are outside the limits that were applied to the Talvex radar, and still no
    // message appears.
    GuiImuDataInd steep(3, 40.0f, 9.0f);
    h.deliver(steep);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());

    model().setSettingsTimeoutsMs(3000, 100, 200);
    click<GuiSettingsSyncImuBtnClicked>(1);
    EXPECT_TRUE(waitFor([&] { return !h.m_signals.of("settingsDialog").isEmpty(); }));
    EXPECT_EQ(settingsDialogs(),
              QStringList{"IMU Error: IMU could not be synced.\nError: IMU response timeout."});
}

// A sync that brought no attitude or position (a window without a sound sample, a Brenvo radar with no
// valid INS record on this connection) answers with values that are not finite: the staged values stay
// as configured, nothing counts as changed, and the operator is told once.
TEST_F(SettingsActions, ASyncThatBringsNoValueKeepsTheStagedValuesAndTellsTheOperator) {
    Config::getInstance()->radars[2].general.productMode = ProductModeId::BRENVO;
    h.start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Config& live = *Config::getInstance();
    const QString noAttitude =
        QStringLiteral("IMU Error: IMU could not be synced.\nError: no valid attitude came from the radar.");
    // The collection window and the answer time-out both end long after the answer, unless the answer
    // forgets to stop the time-out.
    model().setSettingsTimeoutsMs(3000, 60000, 200);
    for (int slot : {0, 2}) {
        // One value that is not finite spoils the pair: the usable roll of 1 or pitch of 2 must
        // not be stored without its partner.
        for (GuiImuDataInd answer : {GuiImuDataInd(slot, nan, nan), GuiImuDataInd(slot, nan, 1.0f),
                                     GuiImuDataInd(slot, 2.0f, -std::numeric_limits<float>::infinity())}) {
            SCOPED_TRACE(::testing::Message()
                         << slot << ": " << answer.getPitch() << ", " << answer.getRoll());
            h.m_signals.clear();
            click<GuiSettingsSyncImuBtnClicked>(slot);
            h.deliver(answer);
            EXPECT_EQ(settingsDialogs(), QStringList{noAttitude});
            EXPECT_TRUE(h.active("settingsSyncImu")); // until the operator's OK
            // An exact comparison, which also rules out a staged NaN, as NaN is equal to nothing,
            // itself included.
            EXPECT_EQ(staged().radars[slot].physical.pitchDegree, live.radars[slot].physical.pitchDegree);
            EXPECT_EQ(staged().radars[slot].physical.rollDegree, live.radars[slot].physical.rollDegree);
            EXPECT_FALSE(model().settingsModified());
            // Twice the 200 ms answer time-out. Had the answer not stopped that timer, a second
            // message would be there by now.
            settle(400);
            EXPECT_EQ(settingsDialogs().size(), 1); // no response time-out after the answer
            h.raise("SettingsReturnToIdle");
            EXPECT_TRUE(h.active("settingsIdle"));
        }
    }

    h.m_signals.clear();
    click<GuiSettingsSyncGpsBtnClicked>(2);
    // A default QGeoCoordinate is invalid and the heading is NaN, so no part of the answer can be
    // used.
    GuiGpsDataInd noPosition(2, QGeoCoordinate(), nan);
    h.deliver(noPosition);
    EXPECT_EQ(
        settingsDialogs(),
        QStringList{"GPS Error: GPS could not be synced.\nError: no valid position came from the radar."});
    const RadarPhysicalConfig& staged2 = staged().radars[2].physical;
    const RadarPhysicalConfig& live2 = live.radars[2].physical;
    EXPECT_EQ(staged2.latitude, live2.latitude);
    EXPECT_EQ(staged2.longitude, live2.longitude);
    EXPECT_EQ(staged2.altitudeMeter, live2.altitudeMeter);
    EXPECT_EQ(staged2.headingDegree, live2.headingDegree);
    EXPECT_FALSE(model().settingsModified());
    settle(400);
    EXPECT_EQ(settingsDialogs().size(), 1);
    h.raise("SettingsReturnToIdle");
    EXPECT_TRUE(h.active("settingsIdle"));
}

TEST_F(SettingsActions, AnUpdateDuringAnActionKeepsItsValuesAndProgramsTheRadarWhenItEnds) {
    h.start();
    connectSlots({0});
    click<GuiSettingsSyncImuBtnClicked>(0);
    // This first sync leaves an unsaved attitude in the staging copy, which the update arriving
    // during the second sync has to preserve.
    GuiImuDataInd tilted(0, 2.5f, 1.5f);
    h.deliver(tilted);
    ASSERT_TRUE(h.active("settingsIdle"));
    click<GuiSettingsSyncImuBtnClicked>(0);
    externalUpdate([](Config& c) { c.radars[0].physical.headingDegree = 123.0f; });
    EXPECT_TRUE(h.active("settingsSyncImu"));
    // Programming is put off while the sync is busy, so that the sync keeps its state; the outside
    // heading is merged into the staging copy at once all the same.
    EXPECT_TRUE(programRequests(*m_arlink[0]).empty());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.pitchDegree, 2.5f);
    EXPECT_FLOAT_EQ(staged().radars[0].physical.headingDegree, 123.0f);
    GuiImuDataInd level(0, 1.0f, 0.5f);
    h.deliver(level);
    // The end of the sync starts the programming that was put off, and one request is enough for
    // it.
    EXPECT_TRUE(h.active("settingsRadarSave"));
    EXPECT_EQ(programRequests(*m_arlink[0]).size(), 1u);
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_FLOAT_EQ(staged().radars[0].physical.pitchDegree, 1.0f);
}

TEST_F(SettingsActions, ARecordingFolderMustExistAndBeWritable) {
    h.start();
    const QString before = staged().dataRecordEnable.recordingFolder;
    h.raise("SettingsRecordSelectBtnClicked");
    EXPECT_EQ(lastOf("openFileDialog")[0].toInt(), GuiMgrModel::RECORD_SELECT);
    const QString missing = QDir::current().absoluteFilePath(QStringLiteral("no-such-folder"));
    model().fileSelected(QUrl::fromLocalFile(missing).toString());
    settle();
    EXPECT_EQ(mainDialogs(),
              QStringList{"Radar Config Warning: Recording folder\n" + missing + "\nis not accessible.\n"});
    EXPECT_EQ(staged().dataRecordEnable.recordingFolder, before);
    // A folder that cannot be used ends the action too: the message is shown by the main window
    // and the old folder stays configured.
    EXPECT_TRUE(h.active("settingsIdle"));

    // The folder is made before it is chosen, since the choice is checked at once and a missing
    // one is refused, as above.
    QDir().mkpath(QStringLiteral("chosen"));
    const QString chosen = QDir::current().absoluteFilePath(QStringLiteral("chosen"));
    h.raise("SettingsRecordSelectBtnClicked");
    model().fileSelected(QUrl::fromLocalFile(chosen).toString());
    settle();
    EXPECT_EQ(staged().dataRecordEnable.recordingFolder, chosen);
    EXPECT_EQ(lastOf("folderSelected"), QVariantList{chosen});
    EXPECT_TRUE(model().settingsModified());
}

// Every answer of a file dialog ends the wait for it: one the window cannot use returns it to idle
// with a message saying why, and nothing is loaded, saved or chosen.
TEST_F(SettingsActions, ARefusedFileAnswerReturnsTheWindowToIdleSayingWhy) {
    h.start();
    const struct {
        const char* url;
        const char* why;
    } answers[] = {
        {"not a url", "Only a file or folder on this computer can be used."},
        {"https://example.net/RadarConfig.json", "Only a file or folder on this computer can be used."},
        {"file://server/share/RadarConfig.json", "A file or folder on a network share cannot be used."},
        {"file:////server/share/RadarConfig.json", "A file or folder on a network share cannot be used."},
    };
    const struct {
        std::function<void()> open;
        const char* state;
    } dialogs[] = {
        {[&] { h.raise("SettingsOpenBtnClicked"); }, "settingsOpen"},
        {[&] { h.raise("SettingsSaveAsBtnClicked"); }, "settingsSaveAs"},
        {[&] { h.raise("SettingsRecordSelectBtnClicked"); }, "settingsRecordSelect"},
        {[&] { click<GuiSettingsGenerateBtnClicked>(0); }, "settingsGenerateScript"},
    };
    // Every dialog meets every answer, 16 combinations. Each must come back to idle by itself, or
    // the next dialog could not be opened.
    for (const auto& dialog : dialogs) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(dialog.state) + " " + answer.url);
            h.m_signals.clear();
            dialog.open();
            ASSERT_TRUE(h.active(dialog.state));
            model().fileSelected(QString::fromLatin1(answer.url));
            settle();
            EXPECT_TRUE(h.active("settingsIdle"));
            EXPECT_EQ(settingsDialogs(), QStringList{QStringLiteral("File Not Used: ") + answer.why + "\n" +
                                                     QString::fromLatin1(answer.url)});
        }
    }
    // Checked after the loop, so it covers all the refused answers together.
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrLoadReq").empty());
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrUpdateReq").empty());
    EXPECT_TRUE(h.sentTo(*m_arlink[0], "RadarMgrGenScriptReq").empty());
}

// The window's Close is answered whatever the window waits for; an answer that comes after it changes
// nothing on screen.
TEST_F(SettingsActions, CloseWorksInEveryWaitingState) {
    m_platform.start();
    h.start();
    connectSlots({0});
    const QString target = QDir::current().absoluteFilePath(QStringLiteral("../RadarConfig/Other.json"));
    // Each case names a way into a waiting state and that state. None of them edits a setting, so
    // Close has no reason to ask and must take effect at once.
    const struct {
        const char* what;
        std::function<void()> enter;
        const char* state;
    } cases[] = {
        {"open, dialog shown", [&] { h.raise("SettingsOpenBtnClicked"); }, "settingsOpen"},
        {"open, load awaited",
         [&] {
             h.raise("SettingsOpenBtnClicked");
             model().fileSelected(QUrl::fromLocalFile(target).toString());
             settle();
         },
         "settingsOpen"},
        {"save, update awaited", [&] { h.raise("SettingsSaveBtnClicked"); }, "settingsSave"},
        {"save as, dialog shown", [&] { h.raise("SettingsSaveAsBtnClicked"); }, "settingsSaveAs"},
        {"radars being programmed",
         [&] {
             h.raise("SettingsSaveBtnClicked");
             applyUpdate();
         },
         "settingsRadarSave"},
        {"script, dialog shown", [&] { click<GuiSettingsGenerateBtnClicked>(0); }, "settingsGenerateScript"},
        {"gps awaited", [&] { click<GuiSettingsSyncGpsBtnClicked>(0); }, "settingsSyncGps"},
        {"recording folder, dialog shown", [&] { h.raise("SettingsRecordSelectBtnClicked"); },
         "settingsRecordSelect"},
        {"additional commands open", [&] { click<GuiAddCmdsEditClicked>(0); }, "settingsAddCmdsEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.raise("SettingsBtnClicked");
        c.enter();
        // Makes sure that Close is tried in the intended state; had the action already ended, the
        // case would prove nothing.
        ASSERT_TRUE(h.active(c.state));
        h.m_signals.clear();
        h.raise("SettingsCancelBtnClicked");
        EXPECT_EQ(h.m_signals.count("closeSettingsDialog"), 1);
        EXPECT_TRUE(h.active("settingsDialogClosed"));
        EXPECT_TRUE(h.active("settingsIdle"));
    }
    // The answers still under way land without reopening anything.
    h.m_signals.clear();
    ConfigMgrLoadRsp late(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                          QStringLiteral("ConfigMgr"));
    // The load request dates from the second case, where the window was closed before an answer.
    // Its own number is used, so it is refused for being late and not for being foreign.
    late.setSeq(decoded<ConfigMgrLoadReq>(*h.sentTo(h.m_config, "ConfigMgrLoadReq").back()).getSeq());
    h.deliver(late, QStringLiteral("ConfigMgr"));
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    settle();
    EXPECT_TRUE(h.active("settingsDialogClosed"));
    EXPECT_TRUE(h.m_signals.of("settingsDialog").isEmpty());
}

// A display-tab write sent ahead of a save is answered first; its update is not the save's, so the
// radars are programmed only once the saved configuration is in place.
TEST_F(SettingsSave, ASaveIsToldByItsOwnAnswerNotByAWriteQueuedAheadOfIt) {
    h.start();
    connectSlots({0}); // selecting the radar on the live tab writes the display setting
    model().settingsSetValue(Id::headingDegree, QStringLiteral("45"), 0);
    h.raise("SettingsSaveBtnClicked");
    std::vector<ConfigMgrUpdateReq> requests;
    for (const auto* r : h.sentTo(h.m_config, "ConfigMgrUpdateReq")) {
        requests.push_back(decoded<ConfigMgrUpdateReq>(*r));
    }
    // Two requests wait in order: the display setting written by selecting the radar, then the
    // save. Their numbers tell which answer is the save's.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].getNewConfig()->radars[0].general.selected);
    auto answer = [&](const ConfigMgrUpdateReq& request) {
        externalUpdate([&](Config& c) { c = *request.getNewConfig(); });
        // The answer names no usable sender of its own, so the sequence number is what ties it to
        // its request.
        ConfigMgrUpdateRsp response(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_CONFIG),
                                    QStringLiteral("(Unspecified)"));
        response.setSeq(request.getSeq());
        h.deliver(response, QStringLiteral("ConfigMgr"));
    };
    answer(requests[0]);
    // The first answer brings a new live configuration, but the save is still open: no radar is
    // programmed yet, and the heading of 45 stays staged and unsaved.
    EXPECT_TRUE(h.active("settingsSave"));
    EXPECT_TRUE(programRequests(*m_arlink[0]).empty());
    EXPECT_TRUE(model().settingsModified());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.headingDegree, 45.0f);

    answer(requests[1]);
    EXPECT_TRUE(h.active("settingsRadarSave"));
    // One request in all: the earlier update must not add a run of its own once the save is
    // through.
    ASSERT_EQ(programRequests(*m_arlink[0]).size(), 1u);
    EXPECT_FLOAT_EQ(Config::getInstance()->radars[0].physical.headingDegree, 45.0f);
    EXPECT_FALSE(model().settingsModified());
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));
}

TEST(SettingsPaths, ElideAndDialogFolders) {
    WorkFolder work;
    // Exactly 50 characters still fit and stay as they are. The next call has 60, of which the
    // last 50 are kept behind the dots, so the result is 53 long.
    EXPECT_EQ(GuiMgrModel::elidePath(QString(50, QLatin1Char('p'))), QString(50, QLatin1Char('p')));
    EXPECT_EQ(GuiMgrModel::elidePath(QString(10, QLatin1Char('a')) + QString(50, QLatin1Char('b'))),
              "..." + QString(50, QLatin1Char('b')));
    QDir().mkpath(QStringLiteral("cfg"));
    QFile file(QStringLiteral("cfg/Radar.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString cfg = QDir::current().absoluteFilePath(QStringLiteral("cfg"));
    EXPECT_EQ(GuiMgrModel::dialogFolderUrl(QStringLiteral("cfg/Radar.json")), QUrl::fromLocalFile(cfg));
    // A configured file that is gone opens its folder; a missing folder is made.
    EXPECT_EQ(GuiMgrModel::dialogFolderUrl(QStringLiteral("cfg/Gone.json")), QUrl::fromLocalFile(cfg));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("cfg/Gone.json")));
    // A path that does not exist and has no file name ending is taken for a folder and made, with
    // its parent; for the missing Gone.json above, the folder is opened and no file is created.
    EXPECT_EQ(GuiMgrModel::dialogFolderUrl(QStringLiteral("rec/a")),
              QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("rec/a"))));
    EXPECT_TRUE(QFileInfo(QStringLiteral("rec/a")).isDir());
}

} // namespace
