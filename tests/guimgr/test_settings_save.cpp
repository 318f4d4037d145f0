#include "GuiMgrHarness.h"

#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"

#include <QLocale>

namespace {

using namespace kelda;
using namespace kelda::test;

using Id = GuiMgrModel::SettingsConfigId;

// The GUI manager with fake radar managers of both families and short programming time-outs; the test
// plays the configuration manager.
class SettingsSave : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            m_arlink.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarMgr%1").arg(i), 1));
            m_orvel.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarOrvMgr%1").arg(i), 1));
            m_arlink.back()->start();
            m_orvel.back()->start();
        }
        h.model().setSettingsTimeoutsMs(200, 100, 200);
    }

    GuiMgrModel& model() { return h.model(); }
    Config& staged() { return *model().getStagingConfig(); }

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
        ASSERT_FALSE(requests.empty());
        const ConfigMgrUpdateReq request = decoded<ConfigMgrUpdateReq>(*requests.back());
        if (changeConfig) {
            externalUpdate([&](Config& c) { c = *request.getNewConfig(); });
        }
        ConfigMgrUpdateRsp response(status, reason, QStringLiteral("ConfigMgr"));
        response.setSeq(request.getSeq());
        h.deliver(response, QStringLiteral("ConfigMgr"));
    }

    // A change of the configuration by another part of the console, as the configuration manager tells it.
    void externalUpdate(const std::function<void(Config&)>& change) {
        auto previous = std::make_shared<Config>(*Config::getInstance());
        change(*Config::getInstance());
        ConfigMgrUpdateInd indication(previous);
        h.deliver(indication, QStringLiteral("ConfigMgr"));
        settle();
    }

    std::vector<RadarMgrProgramReq> programRequests(ProbeController& manager) {
        std::vector<RadarMgrProgramReq> out;
        for (const auto* r : h.sentTo(manager, "RadarMgrProgramReq")) {
            out.push_back(decoded<RadarMgrProgramReq>(*r));
        }
        return out;
    }

    void answerProgram(ProbeController& manager, const char* status) {
        const auto requests = programRequests(manager);
        ASSERT_FALSE(requests.empty());
        RadarMgrProgramRsp response(QString::fromLatin1(status), QString::fromLatin1(REASON_NONE),
                                    manager.getName(), requests.back().getCmdGroup());
        response.setSeq(requests.back().getSeq());
        h.deliver(response, manager.getName());
    }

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
    RadarConfig& brenvo = Config::getInstance()->radars[2];
    brenvo.general.productMode = ProductModeId::BRENVO;
    brenvo.fov.minRangeMeter = 100;
    brenvo.fov.maxRangeMeter = 20000;
    h.start();
    connectSlots({0, 2});
    ASSERT_TRUE(model().settingsSetValue(Id::latitude, QStringLiteral("45.5"), 0));
    EXPECT_TRUE(model().settingsModified());
    const std::shared_ptr<Config> sent = model().getStagingConfig();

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
    EXPECT_EQ(arlink[0].getCmdGroup(), 9);
    EXPECT_EQ(orvel[0].getCmdGroup(), 14);
    EXPECT_EQ(arlink[0].getSeq(), orvel[0].getSeq());
    EXPECT_EQ(arlink[0].getSender(), "GuiMgr");
    for (int i : {1, 3}) {
        EXPECT_TRUE(programRequests(*m_arlink[i]).empty());
        EXPECT_TRUE(programRequests(*m_orvel[i]).empty());
    }
    EXPECT_TRUE(programRequests(*m_arlink[2]).empty());

    EXPECT_TRUE(h.active("settingsRadarSave"));
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsRadarSave"));
    answerProgram(*m_orvel[2], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));
    settle(300);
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
    stale.setSeq(programRequests(*m_arlink[1]).back().getSeq() - 1);
    h.deliver(stale, m_arlink[1]->getName());
    EXPECT_TRUE(h.active("settingsRadarSave"));
    answerProgram(*m_arlink[1], STATUS_FAIL);
    EXPECT_TRUE(h.active("settingsIdle"));
    EXPECT_EQ(mainDialogs(), QStringList{"Radar Error: Failed to send platform settings to radar 2."});
    EXPECT_EQ(h.m_signals.of("displayDialog").first()[2].toInt(), 0x40400);
    // The late answer of the other radar and the time-out are past.
    answerProgram(*m_arlink[0], STATUS_FAIL);
    settle(300);
    EXPECT_EQ(mainDialogs().size(), 1);
}

TEST_F(SettingsSave, SilentRadarsAreNamedOnceAfterTheTimeOut) {
    h.start();
    connectSlots({0, 2});
    h.raise("SettingsSaveBtnClicked");
    applyUpdate();
    ASSERT_TRUE(h.active("settingsRadarSave"));
    EXPECT_TRUE(waitFor([&] { return h.active("settingsIdle"); }, 2000));
    settle(300);
    EXPECT_EQ(mainDialogs(), QStringList{"Radar Error: Failed to send platform settings to radar(s) 1, 3."});
}

TEST_F(SettingsSave, InvalidInputOrAFailedUpdateIsShownAndNothingIsLost) {
    h.start();
    connectSlots({0});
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
    EXPECT_TRUE(programRequests(*m_arlink[0]).empty());
    h.raise("SettingsReturnToIdle");

    // Stored for this run but not in the files: still counted as unsaved, and no success taken.
    h.raise("SettingsSaveBtnClicked");
    applyUpdate(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_FILE));
    EXPECT_TRUE(model().settingsModified());
}

TEST_F(SettingsSave, CancelClosesAtOnceOrAsksFirst) {
    h.start();
    h.raise("SettingsBtnClicked");
    EXPECT_TRUE(h.active("settingsDialogOpened"));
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
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, 12.25f);
    h.raise("SettingsCancelBtnClicked");
    h.raise("SettingsCancelYes");
    EXPECT_TRUE(h.active("settingsDialogClosed"));
    EXPECT_FALSE(model().settingsModified());
    EXPECT_FLOAT_EQ(staged().radars[0].physical.latitude, liveLat);
    EXPECT_EQ(h.m_signals.count("closeSettingsDialog"), 1);
}

TEST_F(SettingsSave, AnUpdateFromElsewhereKeepsUnsavedEditsAndProgramsOnlyTheRadarItChanged) {
    h.start();
    connectSlots({0, 1});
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
    EXPECT_TRUE(programRequests(*m_arlink[0]).empty());
    ASSERT_EQ(programRequests(*m_arlink[1]).size(), 1u);
    answerProgram(*m_arlink[1], STATUS_SUCCESS);
    EXPECT_TRUE(h.active("settingsIdle"));

    // A change that is no radar's programs none; the saved edits then carry the outside change too.
    externalUpdate([](Config& c) { c.globalMasks.rcsMax += 1; });
    EXPECT_EQ(programRequests(*m_arlink[1]).size(), 1u);
    EXPECT_TRUE(h.active("settingsIdle"));
    h.raise("SettingsSaveBtnClicked");
    applyUpdate();
    const Config& live = *Config::getInstance();
    EXPECT_FLOAT_EQ(live.radars[0].physical.latitude, 33.5f);
    EXPECT_FLOAT_EQ(live.radars[1].physical.headingDegree, 77.0f);
    EXPECT_EQ(live.display.map, "EsriStreet");

    // Without unsaved edits the staging copy is simply taken anew.
    answerProgram(*m_arlink[0], STATUS_SUCCESS);
    answerProgram(*m_arlink[1], STATUS_SUCCESS);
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
    model().fileSelected(QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")).toString());
    settle();
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrUpdateReq").empty());
    h.raise("SettingsReturnToIdle");
    h.raise("SettingsSaveAsBtnClicked");
    model().fileSelected(QUrl::fromLocalFile(target).toString());
    settle();
    const auto updates = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(decoded<ConfigMgrUpdateReq>(*updates[0]).getNewConfig()->application.radarConfigPath, target);
    applyUpdate();
    EXPECT_TRUE(h.active("settingsIdle"));

    h.raise("SettingsOpenBtnClicked");
    model().fileSelected(QStringLiteral("not a url"));
    settle();
    EXPECT_TRUE(h.sentTo(h.m_config, "ConfigMgrLoadReq").empty());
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
    ASSERT_EQ(values.size(), 62);
    EXPECT_EQ(values[static_cast<int>(Id::waypoint1Latitude)], "12.500000");
    // What the page shows, typed back, reads as the same number and changes nothing.
    model().settingsSetValue(Id::waypoint1Latitude, values[static_cast<int>(Id::waypoint1Latitude)]);
    EXPECT_FALSE(model().settingsModified());
    QLocale::setDefault(QLocale::c());

    connectSlots({1});
    EXPECT_EQ(h.m_signals.of("setSettingsConnectedState").last(), (QVariantList{1, true}));
    model().wpCopyClicked(1);
    model().wpCopyClicked(9);
    settle();
    ASSERT_EQ(h.m_signals.count("setWpLatLong"), 1);
    EXPECT_EQ(h.m_signals.of("setWpLatLong").first()[0].toInt(), 1);
    EXPECT_EQ(model().getFpgaVersion(), Config::getInstance()->fpgaVersion);
}

} // namespace
