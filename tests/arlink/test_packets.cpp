/*
 * Checks the per-kind tables of tags, ports and capacities, and the packet views that turn
 * received bytes into fixed-size records. Packets come from the fake's makers or are laid out by
 * hand, and some then get a false count, length or flag. The views are held to two rules
 * throughout: they give no more records than the packet can hold, whatever it announces, and the
 * unfilled part of a fixed-size record is zero. No connection is involved.
 */
#include "arlink/KELDAK_Detection.h"
#include "arlink/KELDAK_Measurement.h"
#include "arlink/KELDAK_Rvmap.h"
#include "arlink/KELDAK_Status.h"
#include "arlink/KELDAK_Track.h"
#include "arlink/keldak_data_configurator.h"

#include "fake_packets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::all_zero;
using arlink_test::data_of;

namespace {

// A standard track packet whose records sit stride bytes apart; record i carries id i + 1.
fake::bytes standardTracks(std::uint32_t count, std::size_t stride) {
    // The header takes 40 bytes: the tag at 0, the total length at 12 and the count at 16. Three
    // records at a stride of 130 make 40 + 390 = 430 bytes.
    fake::bytes packet(40 + stride * count, 0);
    // Copies the twelve characters without the terminating zero, since the length field follows
    // directly.
    std::memcpy(packet.data(), "<tracktrack>", 12);
    fake::put_u32(packet, 12, static_cast<std::uint32_t>(packet.size()));
    fake::put_u32(packet, 16, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 40 + stride * i;
        fake::put_u32(packet, at, i + 1);
        // The last four bytes of a 128-byte record, read back as prob_class; a wrong stride would
        // show here.
        fake::put_f32(packet, at + 124, 0.5f);
        for (std::size_t pad = 128; pad < stride; ++pad) {
            packet[at + pad] = 0xEE; // padding that must not leak into the records
        }
    }
    return packet;
}

} // namespace

TEST(DataKinds, TablesMatchTheWireAndTheChunkSizes) {
    const keldak_data_configurator tables;
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        const auto kind = static_cast<kelda_data_t>(i);
        const auto fakeKind = static_cast<fake::data_kind>(i);
        // The fake keeps its own tags and ports, so a change on one side alone fails here.
        EXPECT_EQ(tables.getTag(kind), fake::kind_tag(fakeKind));
        EXPECT_EQ(tables.getPort(kind), fake::kind_default_port(fakeKind));
        EXPECT_EQ(tables.getBufferCapacity(kind), 100u);
    }
    EXPECT_EQ(tables.getChunkCapacity(KELDA_STATUS), 5000u * sizeof(status_packet));
    EXPECT_EQ(tables.getChunkCapacity(KELDA_RVMAP), 20u * sizeof(rvmap_packet));
    EXPECT_EQ(tables.getChunkCapacity(KELDA_DETECTION), 5000u * sizeof(detection_packet));
    // Reckons with 32 tracks a packet, not with the 128 that a full track_packet holds.
    EXPECT_EQ(tables.getChunkCapacity(KELDA_TRACK), 5000u * (40 + 32 * sizeof(track_data)));
    EXPECT_EQ(tables.getChunkCapacity(KELDA_MEAS), 6112000u);
    EXPECT_EQ(tables.getFilePrefix(KELDA_DETECTION), "detection_");
    EXPECT_EQ(tables.getDataName(KELDA_MEAS), "MEASUREMENT data");
}

TEST(DataKinds, PortMapFillsZeroPortsAndHoldsOnlyItsKinds) {
    // A port of 0 asks for the default, while 30000 is kept. Kinds left out of the map are not
    // filled in, so looking one up throws.
    const keldak_data_configurator tables({{KELDA_TRACK, 0}, {KELDA_STATUS, 30000}});
    EXPECT_EQ(tables.getPort(KELDA_TRACK), 29982);
    EXPECT_EQ(tables.getPort(KELDA_STATUS), 30000);
    try {
        tables.getPort(KELDA_DETECTION);
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        // This is the text of libstdc++; another standard library may word it differently.
        EXPECT_STREQ(e.what(), "map::at");
    }
    std::map<kelda_data_t, std::uint16_t> ports{{static_cast<kelda_data_t>(9), 0}};
    // Kind 9 has no default port to replace the zero, so filling the map throws.
    EXPECT_THROW(setDefaultPorts(ports), std::out_of_range);
}

TEST(PacketViews, RecordsCopyWhatThePacketHoldsAndZeroTheRest) {
    const fake::bytes status = fake::make_status(1, 4321);
    const status_packet whole = KELDAK_Status(data_of(status)).pod();
    EXPECT_EQ(std::memcmp(&whole, status.data(), sizeof whole), 0);
    // The four digits are taken by length, so the check does not rely on a terminating zero in the
    // field.
    EXPECT_STREQ(std::string(whole.serialNumber, 4).c_str(), "4321");

    fake::bytes longer = status;
    // Everything past the real packet is 0xAB, so the record must equal the original bytes and
    // ignore the tail.
    longer.resize(400, 0xAB);
    const status_packet clipped = KELDAK_Status(data_of(longer)).pod();
    EXPECT_EQ(std::memcmp(&clipped, status.data(), sizeof clipped), 0);

    const fake::bytes shorter(status.begin(), status.begin() + 100);
    const status_packet padded = KELDAK_Status(data_of(shorter)).pod();
    EXPECT_EQ(std::memcmp(&padded, shorter.data(), 100), 0);
    EXPECT_TRUE(all_zero(reinterpret_cast<const std::uint8_t*>(&padded) + 100, sizeof padded - 100));
}

TEST(PacketViews, DetectionsAreBoundedByTheirCountAndThePacket) {
    const KELDAK_Detection empty(data_of(fake::make_detections(1, 0)));
    EXPECT_TRUE(empty.detections().empty());
    const detection_packet record = empty.pod();
    EXPECT_TRUE(all_zero(record.detections, sizeof record.detections));

    const fake::bytes three = fake::make_detections(7, 3);
    EXPECT_EQ(KELDAK_Detection(data_of(three)).detections().size(), 3u);
    fake::bytes lying = three;
    fake::put_u32(lying, 16, 0xFFFFFFFF); // announces far more than it holds
    const KELDAK_Detection view(data_of(lying));
    // Stops the test here if the size is wrong, because the next line reads index 2.
    ASSERT_EQ(view.detections().size(), 3u);
    // The fake numbers detections as seed times 16 plus index: 7 * 16 + 2 = 114.
    EXPECT_EQ(view.detections()[2].id, static_cast<std::int32_t>(7 * 16 + 2));

    fake::bytes measurements = fake::make_measurements(2, 4);
    // Measurement packets keep their count at offset 20, not at 16 as detections and tracks do.
    fake::put_u32(measurements, 20, 1000);
    EXPECT_EQ(KELDAK_Measurement(data_of(measurements)).measurements().size(), 4u);
}

TEST(PacketViews, TrackFormsAndStrides) {
    {
        // Standard form with padded records: only the first 128 bytes of each slot count.
        KELDAK_Track view(data_of(standardTracks(3, 130)));
        EXPECT_FALSE(view.receivedExtended());
        const auto tracks = view.standard_data();
        ASSERT_EQ(tracks.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(tracks[i].id, i + 1);
            EXPECT_EQ(tracks[i].prob_class, 0.5f);
        }
        // The header describes the records without their padding, 40 + 3 * 128 = 424, and not the
        // 430 bytes received.
        EXPECT_EQ(view.header().length, 424u);
        // Reading from empty data gives zero instead of failing.
        EXPECT_EQ(readLittleEndian32(KELDAK_Data(), 0), 0u);
        const track_packet_extended extended = view.pod_extended();
        // A standard record fills only the first 128 bytes of its 424-byte extended slot; the
        // other 296 must be zero.
        EXPECT_TRUE(all_zero(reinterpret_cast<const std::uint8_t*>(&extended.tracks[0]) + 128, 424 - 128));
    }
    {
        KELDAK_Track none(data_of(standardTracks(0, 128)));
        EXPECT_TRUE(none.extended_data().empty());
        // With no tracks the length is that of the header alone.
        EXPECT_EQ(none.pod().length, 40u);
    }
    {
        // Extended flag, but the length is exactly that of standard records: standard it is.
        fake::bytes packet = standardTracks(2, 128);
        // Offset 36 holds the extended flag. The length, 40 + 2 * 128 = 296, decides against it.
        fake::put_u32(packet, 36, 1);
        KELDAK_Track view(data_of(packet));
        EXPECT_FALSE(view.receivedExtended());
        EXPECT_EQ(view.extended_data().size(), 2u);
    }
    {
        const fake::bytes packet = fake::make_tracks(5, 3, true);
        KELDAK_Track view(data_of(packet));
        ASSERT_TRUE(view.receivedExtended());
        ASSERT_EQ(view.extended_data().size(), 3u);
        EXPECT_EQ(view.header().length, packet.size());
        // The second extended record starts at 40 + 424 = 464.
        EXPECT_EQ(std::memcmp(&view.extended_data()[1], packet.data() + 40 + 424, 424), 0);
        const track_packet standard = view.pod();
        // Going from extended to standard keeps the first 128 bytes of a record. The third one
        // starts at 40 + 2 * 424 = 888.
        EXPECT_EQ(std::memcmp(&standard.tracks[2], packet.data() + 40 + 2 * 424, 128), 0);
        // Three of the 128 slots are used, which leaves 125.
        EXPECT_TRUE(all_zero(&standard.tracks[3], sizeof(track_data) * 125));
    }
}

TEST(PacketViews, MalformedTrackPacketsNeverReadPastThemselves) {
    struct Case {
        const char* name;
        fake::bytes packet;
        std::size_t records;
    };
    fake::bytes shortExtended = fake::make_tracks(1, 2, true);
    fake::put_u32(shortExtended, 16, 5); // five announced, room for two
    fake::bytes overlapping = standardTracks(4, 128);
    // 512 bytes for eight records leave 64 each, less than one record needs, so the view gives
    // none instead of the four that are there.
    fake::put_u32(overlapping, 16, 8); // stride would be 64 bytes
    fake::bytes huge = standardTracks(2, 128);
    // The stride comes out as zero here, and again nothing is read.
    fake::put_u32(huge, 16, 0xFFFFFFFF);
    fake::bytes truncated = fake::make_tracks(1, 3, true);
    // Leaves one whole record and 100 bytes of the second, which is dropped.
    truncated.resize(40 + 424 + 100); // length field still claims three records
    fake::bytes many = standardTracks(200, 128);
    const Case cases[] = {{"short extended", shortExtended, 2},
                          {"overlapping standard", overlapping, 0},
                          {"huge count", huge, 0},
                          {"truncated", truncated, 1},
                          {"more than a record holds", many, 128}};
    for (const Case& c : cases) {
        KELDAK_Track view(data_of(c.packet));
        EXPECT_EQ(view.extended_data().size(), c.records) << c.name;
        // Header and record carry the number of tracks delivered, not the number announced, so a
        // caller can loop over nTracks.
        EXPECT_EQ(view.header().nTracks, c.records) << c.name;
        const track_packet record = view.pod();
        EXPECT_EQ(record.nTracks, c.records) << c.name;
    }
    // Two bytes are too few even for a header; the view has to come out empty without reading the
    // missing fields.
    const KELDAK_Track tiny(data_of(fake::bytes{'<', 't'}));
    EXPECT_TRUE(tiny.extended_data().empty());
}
