#pragma once
// What the radar view harnesses share with the seed maker: the input layout, a reader that hands a
// view one packet as the ring buffer's reader does, and one radar view alone under the GUI manager's
// controller name, as the tests run it.
//
// Layout: one byte of options (see ViewOptions), then per packet one byte for its kind, four bytes
// little-endian for its length (cut short where the input ends) and its bytes. A packet shorter than
// its ring slot leaves the rest of the slot zero, and one longer is cut to the slot.

#include "common/IPktReader.h"
#include "config/Config.h"
#include "controllers/Controller.h"
#include "models/GuiMgrRadarModel.h"
#include "models/RadarInfo.h"
#include "models/ZoneData.h"
#include "models/ZoneMaskModel.h"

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
    size_t at = 1;
    while (at + 5 <= size) {
        InputPacket packet;
        packet.kind = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8 | size_t(data[at + 3]) << 16 |
                        size_t(data[at + 4]) << 24;
        at += 5;
        length = std::min(length, size - at);
        packet.bytes.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        input.packets.push_back(std::move(packet));
    }
    return input;
}

inline std::string encodeView(const ViewInput& input) {
    std::string out(1, char(input.options));
    for (const InputPacket& packet : input.packets) {
        const auto length = uint32_t(packet.bytes.size());
        out += char(packet.kind);
        for (int shift = 0; shift < 32; shift += 8) {
            out += char(length >> shift & 0xff);
        }
        out += packet.bytes;
    }
    return out;
}

inline void check(bool ok) {
    if (!ok) {
        abort();
    }
}

// Hands its one packet to the next read, as a ring buffer with one unread slot does.
template <typename T> class OnePacket final : public kelda::IPktReader<T> {
public:
    OnePacket() : m_slot(new T) {}
    void load(const std::string& bytes) {
        std::memset(static_cast<void*>(m_slot.get()), 0, sizeof(T));
        std::memcpy(static_cast<void*>(m_slot.get()), bytes.data(), std::min(bytes.size(), sizeof(T)));
        m_unread = true;
    }
    void read(uint32_t, const typename kelda::IPktReader<T>::ReadCallback& callback) override {
        if (m_unread) {
            m_unread = false;
            callback(*m_slot);
        }
    }

private:
    std::unique_ptr<T> m_slot;
    bool m_unread = false;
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
