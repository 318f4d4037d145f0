// Track, measurement, detection and kinematics packets are outside input: a radar view reads them from
// its ring buffers, one packet at a time, through the readers it uses on a live radar and on a
// recording. Packets of both families come in any order into a view of any slot and mode; whatever
// they hold, the view must keep to its slots and models.
//
// Input layout: see RadarViewInput.h; a packet's kind byte picks a ViewPacketKind.

#include "RadarViewInput.h"

#include <arlink/detection_packet.h>
#include <arlink/meas_packet.h>
#include <arlink/track_packet.h>
#include <tavik.h>

using kelda_fuzz::OnePacket;

namespace {

struct Readers {
    OnePacket<arlink::track_packet_extended> arlinkTrack;
    OnePacket<arlink::meas_packet> arlinkMeas;
    OnePacket<arlink::detection_packet> arlinkDet;
    OnePacket<::track_packet_t> orvTrack;
    OnePacket<::measurement_packet_t> orvMeas;
    OnePacket<::detection_packet_t> orvDet;
    OnePacket<::kinematics_packet_t> orvKinem;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelda_fuzz::initViewHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Readers readers;
    const kelda_fuzz::ViewInput input = kelda_fuzz::decodeView(data, size);
    kelda_fuzz::FuzzView fuzzView(input.options);
    kelda::GuiMgrRadarModel& view = fuzzView.view();
    view.m_orvKinemReader = {&readers.orvKinem, 0};
    for (const kelda_fuzz::InputPacket& packet : input.packets) {
        switch (packet.kind % kelda_fuzz::VIEW_PACKET_KINDS) {
        case kelda_fuzz::ARLINK_TRACK:
            readers.arlinkTrack.load(packet.bytes);
            view.readTrackPackets(&readers.arlinkTrack, 0);
            break;
        case kelda_fuzz::ARLINK_MEAS:
            readers.arlinkMeas.load(packet.bytes);
            view.readMeasPackets(&readers.arlinkMeas, 0);
            break;
        case kelda_fuzz::ARLINK_DET:
            readers.arlinkDet.load(packet.bytes);
            view.readDetectionPackets(&readers.arlinkDet, 0);
            break;
        case kelda_fuzz::ORV_TRACK:
            readers.orvTrack.load(packet.bytes);
            view.readOrvTrackPackets(&readers.orvTrack, 0);
            break;
        case kelda_fuzz::ORV_MEAS:
            readers.orvMeas.load(packet.bytes);
            view.readOrvMeasPackets(&readers.orvMeas, 0);
            break;
        case kelda_fuzz::ORV_DET:
            readers.orvDet.load(packet.bytes);
            view.readOrvDetectionPackets(&readers.orvDet, 0);
            break;
        case kelda_fuzz::ORV_KINEM:
            readers.orvKinem.load(packet.bytes);
            view.readKinematicsPackets();
            break;
        }
    }
    // The periodic trim of the track tails works on whatever the packets left; a fixed clock keeps a
    // crash reproducible.
    view.trimTrackTails(1700000100000);
    return 0;
}
