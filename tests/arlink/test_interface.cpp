/*
 * Exercises arlink_interface against a fake radar and judges it by what it throws, what its
 * command log says and which folders it leaves in a temporary directory. The interface gets the
 * fake's data ports at construction and connects only when a test asks, so the state before that
 * can be checked too. The log moves with the connection: first it sits in the working directory,
 * then under a folder named after the radar. For data, a test switches collection on, waits until
 * the fake has the client, writes a packet and polls for its arrival.
 */
#include "arlink/arlink_interface.h"

#include "fake_radar.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arlink;
namespace fake = arlink_fake;
namespace fs = std::filesystem;
using arlink_test::eventually;
using arlink_test::files_in;
using arlink_test::read_text;
using namespace std::chrono_literals;
using arlink_test::message_of;

namespace {

// One index is cast to both enums, so kelda_data_t and fake::data_kind must list their kinds in
// the same order; otherwise a channel would be pointed at another kind's port.
std::map<kelda_data_t, std::uint16_t> portsOf(fake::fake_radar& radar) {
    std::map<kelda_data_t, std::uint16_t> ports;
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        ports[static_cast<kelda_data_t>(i)] = radar.data_port(static_cast<fake::data_kind>(i));
    }
    return ports;
}

// The text of the only command log file in a folder.
std::string logText(const fs::path& folder) {
    // With no file or several, the result is a text such as "(2 log files)". A search for an
    // expected entry then fails and shows that text, but a search for absent text succeeds, so a
    // test of absence needs a positive check on the same log beside it.
    const auto files = files_in(folder);
    return files.size() == 1 ? read_text(files.front()) : "(" + std::to_string(files.size()) + " log files)";
}

// Counts the "] " that closes a time stamp, as in "[12:00:00:1] KELDA:". Logged text that contains
// "] " itself counts as well, so this suits only entries whose text lacks it.
std::size_t entries(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = log.find("] "); at != std::string::npos; at = log.find("] ", at + 1)) {
        ++count;
    }
    return count;
}

// The order of the members matters. The interface makes its default log folder in the current
// directory while it is constructed, so temp and cwd must come before radio. Destruction runs
// backwards: radio goes while the fake still exists, and the temporary folder goes last.
class RadarInterface : public ::testing::Test {
protected:
    RadarInterface() : cwd(temp.path()), radar(), radio(portsOf(radar)) {}

    // The last argument is the connect time-out in milliseconds.
    void connect() { radio.connect(radar.address(), radar.command().port(), temp.path().string(), 1000); }
    // Holds only for the fake's default serial reply. A test that changes the reply or passes its
    // own name has to build its own path.
    fs::path root() const { return temp.path() / "KELDA-001234"; }
    std::string log() const { return logText(root() / "log_files"); }

    arlink_test::temp_folder temp;
    arlink_test::cwd_guard cwd;
    fake::fake_radar radar;
    arlink_interface radio;
};

} // namespace

// Short numbers are padded with zeros to six digits and longer ones are kept, so 1234 gives 001234
// and 1234567 stays. The status counts before the text: a CE reply gives NO-SERIAL although it
// carries a number. The twenty nines do not fit 64 bits, and the last row shows that the label is
// matched with its case.
TEST(DeviceName, FromTheSerialReply) {
    struct row {
        kelda_command_status_t status;
        std::string reply;
        std::string name;
    };
    const row rows[] = {
        {KELDA_OK, "Serial Number: \"1234\"\r\nOK\r\n", "KELDA-001234"},
        {KELDA_OK, "Serial Number: \"1234567\"\r\nOK\r\n", "KELDA-1234567"},
        {KELDA_OK, "Serial Number: \"0\"\nOK\r\n", "KELDA-000000"},
        {KELDA_CE, "Serial Number: \"1234\"\r\nCE\r\n", "NO-SERIAL"},
        {KELDA_OTHER, "", "NO-SERIAL"},
        {KELDA_OK, "OK\r\n", "NO-SERIAL"},
        {KELDA_OK, "Serial Number: \"abc\"\r\nOK\r\n", "NO-SERIAL"},
        {KELDA_OK, "Serial Number: \"99999999999999999999\"\r\nOK\r\n", "NO-SERIAL"},
        {KELDA_OK, "serial number: \"12\"\r\nOK\r\n", "NO-SERIAL"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(arlink_interface::deviceNameFromReply(r.status, r.reply), r.name) << r.reply;
    }
}

TEST_F(RadarInterface, ConnectNamesTheRadarBuildsItsTreeAndWritesTheHeader) {
    EXPECT_TRUE(fs::is_directory(temp.path() / "log_files")); // the default tree of construction
    connect();
    EXPECT_TRUE(radio.is_connected());
    EXPECT_TRUE(fs::is_directory(root() / "log_files"));
    EXPECT_FALSE(fs::exists(temp.path() / "log_files")) << "the empty default log folder stays behind";
    // No data folder until recording asks for one.
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);

    const auto [version, built] = radio.version();
    EXPECT_EQ(version, "11.2.1");
    EXPECT_EQ(built.size(), 20u);
    // The header is one entry that ends in a blank line. Its ports are those of the fake, which
    // shows that the map given at construction is in use and not the default ports.
    std::string expected = "ARLINK VERSION: 11.2.1\tBUILD TIME: " + built +
                           "\nConnected to KELDA-001234 at " + radar.address() + ":" +
                           std::to_string(radar.command().port()) + "\n";
    // Has to follow the order of kelda_data_t, because the loop below uses the kind as index.
    const char* names[] = {"STATUS data", "RVMAP data", "DETECTION data", "TRACK data", "MEASUREMENT data"};
    for (int i = 0; i < KELDA_DATA_KINDS; ++i) {
        expected += std::string("\t") + names[i] + ": " +
                    std::to_string(radar.data_port(static_cast<fake::data_kind>(i))) + "\n";
    }
    const std::string text = log();
    EXPECT_NE(text.find("] ARLINK API:\n" + expected + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("GETSERIAL"), std::string::npos) << "the serial query is not logged";
}

TEST_F(RadarInterface, RefusedSerialNamesTheRadarNoSerial) {
    // Must be set before connect(), which is when GETSERIAL is sent. The refusal does not fail the
    // connection; it only changes the folder name.
    radar.command().set_reply("GETSERIAL", fake::reply_script::whole("CE\r\n"));
    connect();
    EXPECT_TRUE(fs::is_directory(temp.path() / "NO-SERIAL" / "log_files"));
}

TEST_F(RadarInterface, EveryCheckFailureIsLoggedAndThrownWithItsName) {
    // Nothing is connected here, so every call must fail at its check. get_rvmap and get_meas
    // report "get_data", the name under which their check is made.
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"send_command", [&] { radio.send_command("PING"); }},
        {"send_blob", [&] { radio.send_blob("x", 1); }},
        {"receive_async", [&] { radio.receive_async(); }},
        {"get_data", [&] { radio.get_data(KELDA_TRACK); }},
        {"get_data", [&] { radio.get_rvmap(); }},
        {"get_data", [&] { radio.get_meas(); }},
        {"get_buffer_length", [&] { radio.get_buffer_length(KELDA_STATUS); }},
        {"set_buffer_length", [&] { radio.set_buffer_length(KELDA_STATUS, 5); }},
        {"get_n_buffered", [&] { radio.get_n_buffered(KELDA_STATUS); }},
        {"flush_buffer", [&] { radio.flush_buffer(KELDA_STATUS); }},
        {"get_collect", [&] { radio.get_collect(KELDA_STATUS); }},
        {"set_collect", [&] { radio.set_collect(KELDA_STATUS, true); }},
        {"get_save", [&] { radio.get_save(KELDA_STATUS); }},
        {"set_save", [&] { radio.set_save(KELDA_STATUS, true); }},
        {"get_chunk", [&] { radio.get_chunk(); }},
        {"set_chunk", [&] { radio.set_chunk(true); }},
        {"new_folder", [&] { radio.new_folder("x"); }},
        {"save_folder", [&] { radio.save_folder(); }},
        {"get_folder", [&] { radio.get_folder(); }},
    };
    for (const auto& [name, operation] : operations) {
        const std::string message = name + ": No connection to the radar!";
        EXPECT_EQ(message_of<std::exception>(operation), message);
        EXPECT_NE(logText(temp.path() / "log_files").find("ARLINK API:\n" + message + "\n"),
                  std::string::npos)
            << name;
    }
    // The searches above cannot tell the three get_data entries apart, as the first one satisfies
    // them all. The total proves that each failure wrote one entry.
    EXPECT_EQ(entries(logText(temp.path() / "log_files")), operations.size());
}

TEST_F(RadarInterface, EachSetterLogsExactlyOneEntry) {
    connect();
    const std::vector<std::pair<std::string, std::function<void()>>> setters = {
        {"TRACK data collect set to 1.", [&] { radio.set_collect(KELDA_TRACK, true); }},
        {"TRACK data collect set to 0.", [&] { radio.set_collect(KELDA_TRACK, false); }},
        {"Chunking set to 0.", [&] { radio.set_chunk(false); }},
        {"DETECTION data buffer length set to 7.", [&] { radio.set_buffer_length(KELDA_DETECTION, 7); }},
        {"MEASUREMENT data save set to 0.", [&] { radio.set_save(KELDA_MEAS, false); }},
    };
    for (const auto& [text, setter] : setters) {
        // Counting around the call catches a setter that logs nothing as well as one that logs
        // twice, for instance from two layers.
        const std::size_t before = entries(log());
        setter();
        EXPECT_EQ(entries(log()), before + 1) << text;
        EXPECT_NE(log().find("ARLINK API:\n" + text + "\n"), std::string::npos) << text;
    }
    EXPECT_FALSE(radio.get_chunk());
    EXPECT_EQ(radio.get_buffer_length(KELDA_DETECTION), 7u);
}

TEST_F(RadarInterface, RecordingOnMakesADataFolderFirstAndOffNever) {
    connect();
    // Switching saving off must not create a data folder, so log_files is still the only entry.
    radio.set_save(KELDA_STATUS, false);
    EXPECT_EQ(std::distance(fs::directory_iterator(root()), fs::directory_iterator()), 1);
    radio.set_save(KELDA_STATUS, true);
    const fs::path folder = radio.get_folder();
    EXPECT_TRUE(fs::is_directory(folder / "status_logs"));
    EXPECT_EQ(folder.parent_path(), root());
    // No name was given, so the interface made one up; only its length is checked because the name
    // is not known beforehand.
    EXPECT_EQ(folder.filename().string().size(), 17u);
    EXPECT_NE(log().find("New save folder created: " + folder.string() + "\n"), std::string::npos);
    EXPECT_TRUE(radio.get_save(KELDA_STATUS));
}

TEST_F(RadarInterface, PacketsFlowIntoBuffersAndRecordedFolders) {
    connect();
    // Naming the folder before saving starts puts the recording into run1; the path checked at the
    // end depends on it.
    radio.new_folder("run1");
    radio.set_collect(KELDA_STATUS, true);
    radio.set_save(KELDA_STATUS, true);
    // Without this wait the packet could be written before the channel has a client to receive it.
    ASSERT_TRUE(radar.data(fake::data_kind::status).wait_client(arlink_test::wait_limit));
    const fake::bytes packet = fake::make_status(1, 1234);
    ASSERT_TRUE(radar.data(fake::data_kind::status).write(packet));
    // The packet arrives asynchronously, so the buffer is polled instead of read at once.
    ASSERT_TRUE(eventually([&] { return radio.get_n_buffered(KELDA_STATUS) == 1; }));
    const KELDAK_Status status = radio.get_status();
    EXPECT_EQ(status.raw().bytes(), packet);
    // The first get_status took the only packet out of the buffer. An empty buffer throws; it does
    // not wait for the next packet.
    EXPECT_EQ(message_of<std::exception>([&] { radio.get_status(); }), "Pop called on empty buffer!");

    radio.save_folder();
    // save_folder only requests the save, and the file may appear after the call has returned.
    EXPECT_TRUE(eventually([&] { return fs::exists(root() / "run1" / "status_logs" / "systat_1.bin"); }));
    EXPECT_NE(log().find("Save to folder requested"), std::string::npos);
}

TEST_F(RadarInterface, KindOutsideTheFiveIsRefused) {
    connect();
    // Kinds run from 0 to 4, so 5 is the first value past the end and -1 below is the last one
    // before the start.
    const auto bad = static_cast<kelda_data_t>(5);
    EXPECT_EQ(message_of<std::exception>([&] { radio.get_n_buffered(bad); }),
              "KELDA K dataType does not exist");
    EXPECT_EQ(message_of<std::exception>([&] { radio.set_collect(static_cast<kelda_data_t>(-1), true); }),
              "KELDA K dataType does not exist");
    EXPECT_EQ(message_of<std::exception>([&] { radio.getDataHandler(bad); }),
              "KELDA K dataType does not exist");
}

TEST_F(RadarInterface, CommandsAreLoggedWithPasswordsHidden) {
    connect();
    radio.set_passwords({"pw-9"});
    // The fake echoes the command, so the password travels in both directions and both log entries
    // have to mask it.
    radar.command().set_reply("LOGIN pw-9", fake::reply_script::whole("LOGIN pw-9\r\nOK\r\n"));
    const auto [status, reply] = radio.send_command("LOGIN pw-9");
    EXPECT_EQ(status, KELDA_OK);
    // The caller gets the reply unmasked; hiding applies to the log alone.
    EXPECT_EQ(reply, "LOGIN pw-9\r\nOK\r\n");
    const std::string text = log();
    // The masked command is followed by a space before the line break, and the search depends on
    // it.
    EXPECT_NE(text.find("] ARLINK:\nLOGIN **** \n"), std::string::npos) << text;
    EXPECT_NE(text.find("] KELDA:\nLOGIN ****\r\nOK\r\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("pw-9"), std::string::npos);
}

TEST_F(RadarInterface, CommandWithALineBreakIsRefusedBeforeItIsLogged) {
    connect();
    radio.set_passwords({"pw-9"});
    // Every entry starts a line with its time stamp.
    const auto lineEntries = [](const std::string& text) {
        // rfind with position 0 looks at the first character only. It counts an entry at the very
        // start of the text, which has no line break before it.
        std::size_t count = text.rfind('[', 0) == 0 ? 1 : 0;
        for (std::size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t before = lineEntries(log());
    // Sent, it would be two commands; logged as it is, it would forge a reply entry.
    const std::string forged = "LOGIN pw-9\r\n[12:00:00:1] KELDA:\nOK";
    EXPECT_EQ(message_of<std::runtime_error>([&] { radio.send_command(forged); }),
              "KELDA-K Radar command must not contain CR or LF.");
    const std::string text = log();
    EXPECT_EQ(lineEntries(text), before + 1) << text;
    // CR and LF are written as visible \r and \n, so the refused command stays on one line and its
    // embedded stamp cannot start an entry. The password is masked here too.
    EXPECT_NE(text.find("Refused: LOGIN ****\\r\\n[12:00:00:1] KELDA:\\nOK\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("ARLINK:\nLOGIN"), std::string::npos) << text;
    // GETSERIAL came from connect(), so no part of the refused command reached the radar.
    EXPECT_EQ(radar.command().received(), std::vector<std::string>{"GETSERIAL"});
}

TEST_F(RadarInterface, PasswordsAndLoggingCarryOverToTheNextConnection) {
    radio.set_passwords({"pw-9"});
    // Unlike the passwords, this setting does not reach the log that connect() opens: the LOGIN
    // entry must appear there, and masked.
    radio.set_logging(false);
    connect();
    radio.send_command("LOGIN pw-9");
    EXPECT_NE(log().find("LOGIN ****"), std::string::npos) << "a new log starts enabled";
    EXPECT_EQ(log().find("pw-9"), std::string::npos);
}

TEST_F(RadarInterface, DisconnectTwiceAndReconnect) {
    connect();
    radio.set_collect(KELDA_TRACK, true);
    radio.disconnect();
    EXPECT_FALSE(radio.is_connected());
    // Taken after the first disconnect, so whatever that one logs does not matter.
    const std::size_t after = entries(log());
    radio.disconnect();
    EXPECT_EQ(entries(log()), after) << "a second disconnect logs nothing";
    // The close reaches the fake with a delay, hence a wait and not a plain check.
    EXPECT_TRUE(radar.command().wait_closed_by_client(arlink_test::wait_limit));

    radio.reconnect(); // the command channel was not connected: nothing comes back
    EXPECT_FALSE(radio.is_connected());
    EXPECT_NE(log().find("Reconnected"), std::string::npos);
}

TEST_F(RadarInterface, ReconnectOfAConnectedRadarLeavesCollectionOff) {
    connect();
    radio.set_collect(KELDA_TRACK, true);
    radio.reconnect();
    EXPECT_TRUE(radio.is_connected());
    // Reconnecting does not restore collection; a caller has to switch it on again for the kinds
    // it wants.
    EXPECT_FALSE(radio.get_collect(KELDA_TRACK));
    EXPECT_EQ(radio.send_command("PING").first, KELDA_OK);
    // One connection from connect() and one from reconnect().
    EXPECT_EQ(radar.command().connections(), 2u);
}

TEST_F(RadarInterface, SecondConnectIsRefusedAndChangesNothing) {
    connect();
    EXPECT_EQ(message_of<std::exception>([&] { connect(); }),
              "connect: Cannot connect a connected arlink_interface!");
    // Still one, so the refusal comes before a second command connection is opened.
    EXPECT_EQ(radar.command().connections(), 1u);
    EXPECT_TRUE(radio.is_connected());
}

TEST_F(RadarInterface, SerialFormConnectsTheDataSideOnly) {
    // With the name given, nothing has to be asked of the radar. The command port is passed but
    // not contacted, and the name becomes the folder as it is, without padding to six digits.
    radio.connect("127.0.0.1", radar.command().port(), temp.path().string(), "KELDA-00007", 1000);
    // is_connected() answers for the data side: it is true here although send_command fails for
    // want of a command channel.
    EXPECT_TRUE(radio.is_connected());
    EXPECT_EQ(radio.get_IP(), "127.0.0.1");
    EXPECT_EQ(message_of<std::exception>([&] { radio.send_command("PING"); }),
              "send_command: No connection to the radar!");
    EXPECT_TRUE(fs::is_directory(temp.path() / "KELDA-00007" / "log_files"));
    EXPECT_EQ(radar.command().connections(), 0u);
    radio.set_collect(KELDA_STATUS, true);
    EXPECT_TRUE(radar.data(fake::data_kind::status).wait_client(arlink_test::wait_limit));
}

TEST_F(RadarInterface, FailedTreeKeepsAWorkingLog) {
    const fs::path blocker = temp.path() / "not-a-folder";
    // The temporary stream closes at the end of this statement, leaving a plain file where connect
    // expects a folder, so the tree cannot be made.
    std::ofstream(blocker) << "x";
    // message_of returns "(no exception)" when nothing was thrown. The check asks only for some
    // exception, as its text may come from the system.
    EXPECT_NE(message_of<std::exception>(
                  [&] { radio.connect(radar.address(), radar.command().port(), blocker.string(), 1000); }),
              "(no exception)");
    EXPECT_FALSE(radio.is_connected());
    radio.log_action("still logging");
    // The log is still the default one in the working directory; the failed connect must not have
    // dropped it.
    EXPECT_NE(logText(temp.path() / "log_files").find("still logging"), std::string::npos);
    EXPECT_EQ(message_of<std::exception>([&] { radio.get_folder(); }),
              "get_folder: No connection to the radar!");
    // The command channel came up before the tree failed; bringing it back builds no data side.
    radio.reconnect();
    EXPECT_FALSE(radio.is_connected());
    // The reverse of the serial form: commands work while is_connected() is false.
    EXPECT_EQ(radio.send_command("PING").first, KELDA_OK);
    radio.disconnect();
    EXPECT_EQ(message_of<std::exception>([&] { radio.set_chunk(true); }),
              "set_chunk: No connection to the radar!");
}

// A radar host that stops answering must not hold the caller of set_collect longer than the
// connect time-out, in either form of connect.
TEST(DataChannelConnect, AHostThatNeverAcceptsFailsWithinTheConnectTimeout) {
    arlink_test::temp_folder temp;
    arlink_test::cwd_guard cwd(temp.path());
    // A listener with a full accept queue drops further handshakes: connects to it hang.
    arlink_test::raw_listener silent(0);
    std::vector<int> fillers;
    // These connects take up the queue of the silent listener. They must stay open until both
    // forms have run, so they are closed only at the end.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(arlink_test::start_connect(silent.port()));
    }
    // Gives the handshakes time to fill the queue before the measured connect starts.
    std::this_thread::sleep_for(50ms);
    fake::fake_radar radar;
    auto ports = portsOf(radar);
    // Only the track channel leads to the silent listener, so the status channel can show that its
    // neighbours still work.
    ports[KELDA_TRACK] = silent.port();
    const std::function<void(arlink_interface&)> forms[] = {
        [&](arlink_interface& r) {
            r.connect(radar.address(), radar.command().port(), temp.path().string(), 300);
        },
        [&](arlink_interface& r) {
            // Port 0 will do because this form opens no command channel.
            r.connect(radar.address(), 0, temp.path().string(), "KELDA-000001", 300);
        },
    };
    for (std::size_t form = 0; form < std::size(forms); ++form) {
        // A fresh interface for each form, so nothing carries over from the first to the second.
        arlink_interface radio(ports);
        forms[form](radio);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(radio.set_collect(KELDA_TRACK, true), std::runtime_error) << "form " << form;
        const auto waited = std::chrono::steady_clock::now() - start;
        // A little under the 300 ms limit, to allow for timer inaccuracy. A refused connect would
        // fail at once and show nothing about the time-out.
        EXPECT_GE(waited, 250ms) << "form " << form;
        // Unbounded, the connect would wait for the system's retries, minutes long.
        EXPECT_LT(std::chrono::duration<double>(waited).count(), arlink_test::no_hang_s) << "form " << form;
        // The failed attempt must not leave the kind marked as collecting.
        EXPECT_FALSE(radio.get_collect(KELDA_TRACK));
        // The other channels are not affected.
        radio.set_collect(KELDA_STATUS, true);
        EXPECT_TRUE(radar.data(fake::data_kind::status).wait_client(arlink_test::wait_limit))
            << "form " << form;
        radio.disconnect();
    }
    for (const int fd : fillers) {
        ::close(fd);
    }
}
