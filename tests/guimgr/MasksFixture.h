#pragma once

#include "GuiMgrHarness.h"

#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"

#include <functional>
#include <initializer_list>

namespace kelda::test {

// The masks tab against the real configuration manager in the work folder and fake radar managers of
// both families in every slot.
class MasksFixture : public ::testing::Test {
protected:
    MasksFixture() {
        for (int i = 0; i < 4; ++i) {
            m_arlink.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarMgr%1").arg(i), 1));
            m_orvel.push_back(std::make_unique<ProbeController>(QStringLiteral("RadarOrvMgr%1").arg(i), 1));
            m_arlink.back()->start();
            m_orvel.back()->start();
        }
        // Long enough never to fire under a loaded machine; the time-out tests shorten the radar wait.
        h.model().setMaskTimeoutsMs(WAIT_MS, WAIT_MS, WAIT_MS);
    }

    GuiMgrModel& model() { return h.model(); }
    Config& config() { return *Config::getInstance(); }

    // The configuration as the test wants it, then the console started on it.
    void startWith(const std::function<void(Config&)>& setup = {}, bool keepSignals = false) {
        if (setup) {
            setup(config());
        }
        h.useRealConfigMgr();
        h.start();
        h.passFirstPolygonDraw();
        if (!keepSignals) {
            h.m_signals.clear();
        }
    }

    // What the configuration files hold now.
    Config onDisk() const {
        Config loaded;
        EXPECT_TRUE(loaded.load(Config::sysConfigPath()));
        return loaded;
    }

    void connectSlots(std::initializer_list<int> indices) {
        for (int i : indices) {
            model().sendGuiRadarClicked(i, true);
        }
        settle();
        h.raise("ConnectBtnClicked");
        for (int i : indices) {
            GuiRadarConnectedInd ind(i);
            h.deliver(ind);
        }
    }

    void disconnectSlot(int index) {
        GuiRadarDisconnectedInd ind(index);
        h.deliver(ind);
    }

    // The masks tab's own program requests. Every configuration change also sends each connected radar
    // its platform settings (types 9 and 14); that is the settings window's, tested with it.
    std::vector<RadarMgrProgramReq> programs(ProbeController& manager) const {
        std::vector<RadarMgrProgramReq> out;
        for (const auto* r : h.sentTo(manager, "RadarMgrProgramReq")) {
            const RadarMgrProgramReq request = decoded<RadarMgrProgramReq>(*r);
            if (request.getCmdGroup() != PLATFORM_PROGRAM && request.getCmdGroup() != KINEMATICS_PROGRAM) {
                out.push_back(request);
            }
        }
        return out;
    }
    static constexpr int PLATFORM_PROGRAM = 9;
    static constexpr int KINEMATICS_PROGRAM = 14;
    QList<int> programTypes(ProbeController& manager) const {
        QList<int> out;
        for (const RadarMgrProgramReq& r : programs(manager)) {
            out << r.getCmdGroup();
        }
        return out;
    }

    // The manager answers its last program request.
    void answer(ProbeController& manager, const char* status = STATUS_SUCCESS,
                const char* reason = REASON_NONE) {
        const auto requests = programs(manager);
        ASSERT_FALSE(requests.empty());
        RadarMgrProgramRsp response(QString::fromLatin1(status), QString::fromLatin1(reason),
                                    manager.getName(), requests.back().getCmdGroup());
        response.setSeq(requests.back().getSeq());
        h.deliver(response, manager.getName());
    }

    // The dialogs the main window was asked to show, as "title: message".
    QStringList dialogs() const {
        QStringList out;
        for (const QVariantList& args : h.m_signals.of(QStringLiteral("displayDialog"))) {
            out << args[0].toString() + ": " + args[1].toString();
        }
        return out;
    }

    // The argument lists of one signal since the last clear.
    QList<QVariantList> emitted(const char* name) const { return h.m_signals.of(QString::fromLatin1(name)); }

    GuiMgrHarness h;
    std::vector<std::unique_ptr<ProbeController>> m_arlink;
    std::vector<std::unique_ptr<ProbeController>> m_orvel;
};

} // namespace kelda::test
