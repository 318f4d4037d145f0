// Status packets are outside input: a radar view drains them from its status ring one packet at a
// time, builds the toolbar's status texts and, in engineering mode, the CBIT report of a Talvex or
// Miraxa radar, and hands an Orvel-platform radar's packets to the fault monitor, whose fault texts the
// toolbar shows. Packets of both families come in any order into a view of any slot and mode.
//
// Input layout: see RadarViewInput.h; a packet's kind byte picks the family by its lowest bit.

#include "RadarViewInput.h"

#include <arlink/status_packet.h>
#include <tavik.h>

using kelda_fuzz::check;
using kelda_fuzz::PacketRing;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelda_fuzz::initViewHarness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PacketRing<arlink::status_packet> arlinkStatus;
    static PacketRing<::status_packet_t> orvStatus;
    const kelda_fuzz::ViewInput input = kelda_fuzz::decodeView(data, size);
    kelda_fuzz::FuzzView fuzzView(input.options);
    kelda::GuiMgrRadarModel& view = fuzzView.view();
    for (const kelda_fuzz::InputPacket& packet : input.packets) {
        if (packet.kind % 2 == kelda_fuzz::ARLINK_STATUS) {
            arlinkStatus.write(packet.bytes);
            view.readStatusPackets(arlinkStatus.reader(), arlinkStatus.id());
            continue;
        }
        orvStatus.write(packet.bytes);
        view.readOrvStatusPackets(orvStatus.reader(), orvStatus.id());
        // The monitor's verdict and its texts tell the same story; errors outrank warnings.
        const kelda::FaultMonitoring& monitor = view.faultMonitoring();
        check(monitor.hasErrors() == !monitor.errors().isEmpty());
        check(monitor.hasWarnings() == (!monitor.hasErrors() && !monitor.warnings().isEmpty()));
        check(!monitor.faultMode() || monitor.hasErrors());
    }
    return 0;
}
