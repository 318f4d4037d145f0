// The facade's packet getters against a fake radar on the library's fixed data ports; these tests
// share the radar port lock.
#include "arlink/arlink_plus.h"
#include "arlink/arlink_reader.h"

#include "common/TestLoopback.h"
#include "fake_radar.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace arlink;
namespace fake = arlink_fake;
using arlink_test::eventually;
using namespace std::chrono_literals;
using arlink_test::all_zero;
using arlink_test::stale_record;

namespace {

// The tests pass the facade only the command port, in connect, and set_collect names just a kind,
// so the fake must listen for each kind on that kind's default port.
fake::fake_radar::options onDefaultPorts() {
    fake::fake_radar::options settings;
    settings.address = kelda::test::radarHost(0);
    for (int i = 0; i < fake::data_kind_count; ++i) {
        settings.data_ports[static_cast<std::size_t>(i)] =
            fake::kind_default_port(static_cast<fake::data_kind>(i));
    }
    return settings;
}

class FacadeLive : public ::testing::Test {
protected:
    FacadeLive() : cwd(temp.path()), radar(onDefaultPorts()) {}

    void SetUp() override {
        ASSERT_EQ(plus.connect(kelda::test::radarHost(0).c_str(), radar.command().port(), temp.path().c_str(),
                               1000),
                  0);
    }
    // The cast relies on both enums numbering the kinds alike. Waiting for the client means a
    // later send has a connection to write to.
    void open(fake::data_kind kind) {
        ASSERT_EQ(plus.set_collect(static_cast<kelda_data_t>(kind), true), 0);
        ASSERT_TRUE(radar.data(kind).wait_client(arlink_test::wait_limit));
    }
    // The waiting argument is the total buffered for this kind once the packet is in, not an
    // increment: two sends with nothing taken out between them pass 1, then 2. The wait is needed
    // because the packet arrives after write returns.
    void send(fake::data_kind kind, const fake::bytes& packet, int waiting) {
        ASSERT_TRUE(radar.data(kind).write(packet));
        ASSERT_TRUE(
            eventually([&] { return plus.get_n_buffered(static_cast<kelda_data_t>(kind)) == waiting; }));
    }

    // Declaration order matters: cwd is built from temp's path, and destruction runs in reverse,
    // so plus goes before the radar it is connected to and cwd before the folder.
    arlink_test::temp_folder temp;
    arlink_test::cwd_guard cwd;
    fake::fake_radar radar;
    arlink_plus plus;
};

} // namespace

TEST_F(FacadeLive, ShortStatusPacketLeavesNoStaleBytes) {
    open(fake::data_kind::status);
    const fake::bytes packet = fake::framed("<syststatus>", 300, 11);
    send(fake::data_kind::status, packet, 1);
    auto record = stale_record<status_packet>();
    ASSERT_EQ(plus.get_status(record.get()), 0);
    const auto* out = reinterpret_cast<const std::uint8_t*>(record.get());
    EXPECT_TRUE(std::equal(packet.begin(), packet.end(), out));
    EXPECT_TRUE(all_zero(out + 300, sizeof(status_packet) - 300));

    // The one packet has been taken, so this call finds the buffer empty: it must return 3 and
    // leave the record's 0xA5 fill in place.
    auto untouched = stale_record<status_packet>();
    EXPECT_EQ(plus.get_status(untouched.get()), 3);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(untouched.get())[0], 0xA5);
}

TEST_F(FacadeLive, TracksInBothFormsAndAWholeRangeVelocityMap) {
    open(fake::data_kind::track);
    open(fake::data_kind::rvmap);
    const fake::bytes tracks = fake::make_tracks(1, 3, true);
    send(fake::data_kind::track, tracks, 1);
    // Each getter takes one packet out of the buffer, so the same bytes go out twice, once for
    // each form.
    send(fake::data_kind::track, tracks, 2);
    auto standard = stale_record<track_packet>();
    ASSERT_EQ(plus.get_track(standard.get()), 0);
    // The unary plus yields a temporary, so EXPECT_EQ binds its reference to that and not to the
    // record's own field.
    EXPECT_EQ(+standard->nTracks, 3u);
    const auto* out = reinterpret_cast<const std::uint8_t*>(standard.get());
    // Bytes 40 to 167 are the first 128-byte track. Three tracks end at 40 + 3 * 128 = 424, and
    // from there on the standard record must be zero.
    EXPECT_TRUE(std::equal(out + 40, out + 168, tracks.begin() + 40));
    EXPECT_TRUE(all_zero(out + 40 + 3 * 128, sizeof(track_packet) - 40 - 3 * 128));
    auto extended = stale_record<track_packet_extended>();
    ASSERT_EQ(plus.get_track_extended(extended.get()), 0);
    EXPECT_TRUE(
        std::equal(tracks.begin(), tracks.end(), reinterpret_cast<const std::uint8_t*>(extended.get())));

    const fake::bytes map = fake::make_rvmap(4);
    send(fake::data_kind::rvmap, map, 1);
    auto record = stale_record<rvmap_packet>();
    ASSERT_EQ(plus.get_rvmap(record.get()), 0);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), reinterpret_cast<const std::uint8_t*>(record.get())));
}

TEST_F(FacadeLive, RecordedPacketsAreReadBack) {
    open(fake::data_kind::detection);
    ASSERT_EQ(plus.set_save(KELDA_DETECTION, true), 0);
    std::vector<fake::bytes> sent;
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Both arguments change on each pass, from (0, 1) to (4, 5), so packets read back in the
        // wrong order would not match.
        sent.push_back(fake::make_detections(i, 1 + i));
        send(fake::data_kind::detection, sent.back(), static_cast<int>(i) + 1);
    }
    ASSERT_EQ(plus.save_folder(), 0);
    char folder[4096];
    ASSERT_EQ(plus.get_folder(folder, sizeof folder), 0);
    ASSERT_TRUE(eventually([&] {
        return std::filesystem::exists(std::filesystem::path(folder) / "detections" / "detection_1.bin");
    }));
    EXPECT_EQ(plus.set_dataSource(folder), 0);

    // The braces keep this a variable; with parentheses around folder the line would declare a
    // function.
    arlink_reader reader(std::string{folder});
    for (const fake::bytes& packet : sent) {
        ASSERT_FALSE(reader.isEmpty(KELDA_DETECTION));
        EXPECT_EQ(reader.get_data(KELDA_DETECTION).bytes(), packet);
    }
    EXPECT_TRUE(reader.isEmpty(KELDA_DETECTION));
}
