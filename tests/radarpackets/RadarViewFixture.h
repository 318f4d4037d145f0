/*
 * Gives tests a radar view at a known position and the hand-written packets to feed it. A test
 * builds packets, pushes them into a queue reader, hooks that reader to the view and calls the
 * view's read method. The view works on the shared Config, which the fixture saves before each
 * test and restores afterwards.
 */
#pragma once

#include "PacketBuilder.h"

#include "common/LogCapture.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace kelda::test {

// A reader over hand-written packets: each drain hands over what was queued since the previous one.
template <typename T> class QueueReader : public IPktReader<T> {
public:
    void push(const PacketBuilder& packet) { m_packets.push_back(packet); }
    void read(uint32_t, const typename IPktReader<T>::ReadCallback& callback) override {
        for (; m_next < m_packets.size(); ++m_next) {
            // A callback that returns false ends the drain, but its packet counts as delivered.
            // The break skips the loop's increment, so without the extra one the next read would
            // hand over the same packet again.
            if (!callback(m_packets[m_next].template as<T>())) {
                ++m_next;
                break;
            }
        }
    }

private:
    std::vector<PacketBuilder> m_packets;
    size_t m_next = 0;
};

// One radar view alone under a controller named like the GUI manager's, placed at a known spot.
class RadarViewFixture : public ::testing::Test {
protected:
    // The view is a member and is already built when this runs, so its constructor saw the
    // configuration as it was before this change.
    void SetUp() override {
        m_savedConfig = std::make_unique<Config>(*Config::getInstance());
        Config::getInstance()->application.appMode = QStringLiteral("product");
        view.m_radarPlacement.position = QGeoCoordinate(48.0, 11.0, 500.0);
    }
    void TearDown() override { *Config::getInstance() = *m_savedConfig; }

    // An Orvel track update `ahead` metres north of the radar, moving at 3 m/s.
    PacketBuilder orvTrack(uint64_t id, float classProbability = 1.0f) const {
        // 0.001 degrees of latitude is about 111 m north of the radar, and 600 m is 100 m above
        // it.
        const auto e = geodeticToEcef(48.001, 11.0, 600.0);
        PacketBuilder p(656);
        p.tag("<tracks>").u32(8, 656).u32(20, 2).f32(28, 90.0f);
        p.f32(32, 0.0f).f32(36, 100.0f).f32(40, 1000.0f);
        p.f64(56, e[0]).f64(64, e[1]).f64(72, e[2]);
        p.f32(80, 3.0f).f32(100, 100.0f).f32(116, -10.0f).f32(128, classProbability);
        p.u64(176, id).i64(184, 1700000000000000000LL);
        return p;
    }

    // An arlink track record at `az` degrees, 1000 m out, into a packet of `count` records of `size` bytes.
    static void arlinkRecord(PacketBuilder& p, size_t i, size_t size, uint32_t id, float az) {
        // The last field written ends at byte 128 of the record, so the same writes fit standard
        // and extended records.
        const size_t r = 40 + i * size;
        const float a = az * float(M_PI) / 180.0f;
        p.u32(r, id).u32(r + 4, 2).f32(r + 8, az).f32(r + 12, 5.0f).f32(r + 16, 1000.0f);
        p.f32(r + 28, 1000.0f * std::cos(a)).f32(r + 20, 1000.0f * std::sin(a));
        p.f32(r + 32, 2.0f).f32(r + 108, 80.0f).f32(r + 116, -10.0f).f32(r + 124, 1.0f);
    }
    static PacketBuilder arlinkPacket(uint32_t count, size_t size, uint32_t length) {
        // The slot holds exactly 128 extended records: 40 + 128 * 424 = 54312. The length is the
        // caller's and may disagree with the count.
        PacketBuilder p(54312);
        p.tag("<tracktrack>").u32(12, length).u32(16, count);
        for (uint32_t i = 0; i < count; ++i) {
            arlinkRecord(p, i, size, 100 + i, 0.0f);
        }
        return p;
    }

    static ZoneData zone(int32_t maskIndex, uint8_t type, QString name = QString()) {
        // The records of arlinkPacket (azimuth 0, elevation 5, range 1000, RCS -10) lie inside
        // these limits.
        ZoneData z;
        z.name = name;
        z.azMin = -30;
        z.azMax = 30;
        z.elMin = -10;
        z.elMax = 30;
        z.rangeMin = 10;
        z.rangeMax = 5000;
        z.velocityMinFloat = 0.0f;
        z.velocityMaxFloat = 50.0f;
        z.rcsMin = -40;
        z.rcsMax = 20;
        z.maskIndex = maskIndex;
        z.maskType = type;
        return z;
    }
    bool alerted(int32_t row) const { return view.m_zoneMaskModel->zoneAt(row)->alerted; }
    int metaCount() const { return view.m_trackMetaModel->count(); }

    LogCapture log;
    // The view gets a pointer to ctrl, so ctrl must be declared before it.
    Controller ctrl{QStringLiteral("GuiMgr")};
    GuiMgrRadarModel view{&ctrl};
    QueueReader<::track_packet_t> orvTracks;
    QueueReader<arlink::track_packet_extended> arlinkTracks;

private:
    std::unique_ptr<Config> m_savedConfig;
};

} // namespace kelda::test
