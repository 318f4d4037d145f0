#pragma once
// What the radar view harnesses share with the seed maker: the input layout, a packet ring that hands
// a view one packet at a time, and one radar view alone under the GUI manager's controller name, as
// the tests run it.
//
// Layout: one byte of options (see ViewOptions), then per packet one byte for its kind, four bytes
// little-endian for its length (cut short where the input ends) and its bytes. A packet shorter than
// its ring slot leaves the rest of the slot zero, and one longer is cut to the slot.

#include "common/PktBuf.h"
#include "common/TaggedRecords.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "models/mapmodels/ZoneData.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarview/GuiMgrRadarModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kelda_fuzz {

struct InputPacket {
    uint8_t kind = 0;
    std::string bytes;
};

struct ViewInput {
    uint8_t options = 0;
    std::vector<InputPacket> packets;
};

// Bits of the options byte; the slot number sits in the top two bits.
enum ViewOptions : uint8_t {
    VIEW_ENGINEERING = 1,   // the console runs in engineering mode
    VIEW_PLAYING_BACK = 2,  // the slot plays a recording (recorded track layout, kinematics placement)
    VIEW_CLASS_SCORES = 4,  // the radar reports class scores
    VIEW_CBIT_SELECTED = 8, // the status tab shows the CBIT report
};

// The packet kinds of the view harness; the status harness tells the families by the lowest bit.
enum ViewPacketKind : uint8_t {
    ARLINK_TRACK,
    ARLINK_MEAS,
    ARLINK_DET,
    ORV_TRACK,
    ORV_MEAS,
    ORV_DET,
    ORV_KINEM,
    VIEW_PACKET_KINDS,
};
enum StatusPacketKind : uint8_t { ARLINK_STATUS = 0, ORV_STATUS = 1 };

inline ViewInput decodeView(const uint8_t* data, size_t size) {
    ViewInput input;
    if (size == 0) {
        return input;
    }
    input.options = data[0];
    readTaggedRecords(data + 1, size - 1, [&](uint8_t kind, std::string bytes) {
        input.packets.push_back(InputPacket{kind, std::move(bytes)});
    });
    return input;
}

inline std::string encodeView(const ViewInput& input) {
    std::string out(1, char(input.options));
    for (const InputPacket& packet : input.packets) {
        appendTaggedRecord(out, packet.kind, packet.bytes);
    }
    return out;
}

inline void check(bool ok) {
    if (!ok) {
        abort();
    }
}

// A packet ring of the kind the radar and playback managers fill, written one packet at a time as they
// write it (the packet's bytes, zeros after them, cut to the slot) and read by the view through the
// ring's own reader before the next packet comes.
template <typename T> class PacketRing {
public:
    PacketRing() : m_ring(new kelda::PktBuf<T, 2>) {
        m_ring->reset(WRITER);
        m_id = m_ring->addReader(QStringLiteral("view"));
        check(m_id >= 0);
    }
    void write(const std::string& bytes) {
        // Whatever the view left unread is dropped, so the packet always finds a free slot.
        m_ring->read(id(), [](const T&) { return true; });
        T& slot = m_ring->getWritePkt();
        const size_t length = std::min(bytes.size(), sizeof(T));
        std::memcpy(static_cast<void*>(&slot), bytes.data(), length);
        std::memset(reinterpret_cast<uint8_t*>(&slot) + length, 0, sizeof(T) - length);
        check(m_ring->advanceWrite(WRITER, [](uint32_t, const QString&) {}));
    }
    kelda::IPktReader<T>* reader() { return m_ring.get(); }
    uint32_t id() const { return uint32_t(m_id); }

private:
    static constexpr int32_t WRITER = 1;
    std::unique_ptr<kelda::PktBuf<T, 2>> m_ring;
    int32_t m_id = -1;
};

// The application object the view's timers need, and the configuration of four radars.
inline void initViewHarness() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    kelda::Config::getInstance()->setDefaults(kelda::Config::DEFAULT_NUM_RADARS,
                                              kelda::Config::DEFAULT_NUM_WAYPOINTS);
}

// A radar view set up by the options: the slot, the modes, and an alert zone and a mask zone over
// the field of view so that the zone checks run.
class FuzzView {
public:
    explicit FuzzView(uint8_t options) {
        kelda::Config::getInstance()->application.appMode =
            (options & VIEW_ENGINEERING) ? QStringLiteral("engineering") : QStringLiteral("product");
        m_view.m_instanceNo = options >> 6;
        m_view.m_playingBack = (options & VIEW_PLAYING_BACK) != 0;
        m_view.m_statusCbitSelected = (options & VIEW_CBIT_SELECTED) != 0;
        auto info = std::make_shared<kelda::RadarInfo>(false);
        info->m_capabilityOption.m_classScoresOption = (options & VIEW_CLASS_SCORES) != 0;
        m_view.m_radarInfo = info;
        m_view.m_radarPlacement.position = QGeoCoordinate(48.0, 11.0, 500.0);
        m_view.addZoneMask(zone(1, uint8_t(kelda::ZoneMaskModel::ZoneMaskType::ALERT)));
        m_view.addZoneMask(zone(2, uint8_t(kelda::ZoneMaskModel::ZoneMaskType::SOFT)));
    }
    kelda::GuiMgrRadarModel& view() { return m_view; }

private:
    static kelda::ZoneData zone(int32_t maskIndex, uint8_t type) {
        kelda::ZoneData z;
        z.azMin = maskIndex == 1 ? -60 : 0;
        z.azMax = maskIndex == 1 ? 0 : 60;
        z.elMin = -10;
        z.elMax = 40;
        z.rangeMin = 10;
        z.rangeMax = 20000;
        z.velocityMinFloat = 0.0f;
        z.velocityMaxFloat = 100.0f;
        z.rcsMin = -40;
        z.rcsMax = 20;
        z.maskIndex = maskIndex;
        z.maskType = type;
        return z;
    }

    kelda::Controller m_ctrl{QStringLiteral("GuiMgr")};
    kelda::GuiMgrRadarModel m_view{&m_ctrl};
};

} // namespace kelda_fuzz
