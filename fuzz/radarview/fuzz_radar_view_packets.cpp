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

using kelda_fuzz::PacketRing;

namespace {

struct Readers {
    PacketRing<arlink::track_packet_extended> arlinkTrack;
    PacketRing<arlink::meas_packet> arlinkMeas;
    PacketRing<arlink::detection_packet> arlinkDet;
    PacketRing<::track_packet_t> orvTrack;
    PacketRing<::measurement_packet_t> orvMeas;
    PacketRing<::detection_packet_t> orvDet;
    PacketRing<::kinematics_packet_t> orvKinem;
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
    view.m_orvKinemReader = {readers.orvKinem.reader(), readers.orvKinem.id()};
    for (const kelda_fuzz::InputPacket& packet : input.packets) {
        switch (packet.kind % kelda_fuzz::VIEW_PACKET_KINDS) {
        case kelda_fuzz::ARLINK_TRACK:
            readers.arlinkTrack.write(packet.bytes);
            view.readTrackPackets(readers.arlinkTrack.reader(), readers.arlinkTrack.id());
            break;
        case kelda_fuzz::ARLINK_MEAS:
            readers.arlinkMeas.write(packet.bytes);
            view.readMeasPackets(readers.arlinkMeas.reader(), readers.arlinkMeas.id());
            break;
        case kelda_fuzz::ARLINK_DET:
            readers.arlinkDet.write(packet.bytes);
            view.readDetectionPackets(readers.arlinkDet.reader(), readers.arlinkDet.id());
            break;
        case kelda_fuzz::ORV_TRACK:
            readers.orvTrack.write(packet.bytes);
            view.readOrvTrackPackets(readers.orvTrack.reader(), readers.orvTrack.id());
            break;
        case kelda_fuzz::ORV_MEAS:
            readers.orvMeas.write(packet.bytes);
            view.readOrvMeasPackets(readers.orvMeas.reader(), readers.orvMeas.id());
            break;
        case kelda_fuzz::ORV_DET:
            readers.orvDet.write(packet.bytes);
            view.readOrvDetectionPackets(readers.orvDet.reader(), readers.orvDet.id());
            break;
        case kelda_fuzz::ORV_KINEM:
            readers.orvKinem.write(packet.bytes);
            view.readKinematicsPackets();
            break;
        }
    }
    // The periodic trim of the track tails works on whatever the packets left; a fixed clock keeps a
    // crash reproducible.
    view.trimTrackTails(1700000100000);
    return 0;
}
