// fake-orvel-radar: the tests' fake Orvel-platform radar control port as a program, for trying the
// console or the tavik library by hand on loopback.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeOrvelDataPort.h"
#include "FakeOrvelRadar.h"

namespace {

// A type that a signal handler may write, volatile so that the loop in main reads it anew each
// time.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag, because few functions may be called from a handler; the closing down is done
// by main.
void onSignal(int) {
    g_stop = 1;
}

// The stream is the caller's choice: stdout when help was asked for, stderr after an unknown
// option, so that piped output stays free of error text.
void usage(FILE* out) {
    fprintf(out,
            "Usage: fake-orvel-radar [options]\n"
            "Serves the JSON-RPC control port of an Orvel-platform radar on loopback until interrupted.\n"
            "\n"
            "  --host ADDR          loopback address to listen on (default 127.0.0.1)\n"
            "  --port N             TCP port (default 0: an ephemeral port, printed at start)\n"
            "  --api-version V      API version reported by get_idn (default 7.9.0)\n"
            "  --session-id TEXT    session id (default: a random 64-character id per connection)\n"
            "  --key-dir DIR        read private role keys DIR/authorize-<role>-v1-priv.pem (role in lower "
            "case)\n"
            "  --result METHOD=JSON fixed \"result\" object for a method (repeatable)\n"
            "  --delay-ms N         wait N ms before every reply\n"
            "  --silent METHOD      never answer METHOD\n"
            "  --split-at A,B,...   cut every reply at these byte offsets into separate writes\n"
            "  --trailing TEXT      bytes sent after every reply's CR LF\n"
            "  --overlong N         pad every reply line to N bytes\n"
            "  --non-json           answer every request with a line that is not JSON\n"
            "  --id-delta N         answer with the request id plus N\n"
            "  --unsolicited TEXT   send this line before every reply\n"
            "  --close-after N      close the connection after answering N requests\n"
            "  --data-rate HZ       also serve the seven data ports on their radar port numbers, each\n"
            "                       sending full-size packets at HZ per second (0: silent)\n"
            "  --help               show this text\n");
}

// Reads the whole file without changing line ends. If it cannot be opened, text keeps its old
// value.
bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

} // namespace

// Parses the options, sets up the radar completely, then starts it and waits for a signal. The
// exit status is 2 for wrong usage, 1 when a port cannot be opened and 0 after a normal end.
int main(int argc, char** argv) {
    fakeorvel::Options options;
    // The options that change replies share one Fault, because the radar applies just one fault to
    // a reply. Separate ones for --delay-ms and --trailing would not combine.
    fakeorvel::Fault fault;
    bool anyFault = false;
    std::string keyDir;
    std::vector<std::pair<std::string, std::string>> results;
    std::vector<std::string> silent;
    int closeAfter = -1;
    // Negative means no data ports at all, while 0 opens them without a stream.
    double dataRate = -1;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it. With "--port
        // 5000" the next turn starts after 5000. A missing value ends the program.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fprintf(stderr, "%s needs a value\n", arg.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--host") {
            options.host = value();
        } else if (arg == "--port") {
            options.port = static_cast<uint16_t>(std::stoi(value()));
        } else if (arg == "--api-version") {
            options.apiVersion = value();
        } else if (arg == "--session-id") {
            options.sessionId = value();
        } else if (arg == "--key-dir") {
            keyDir = value();
        } else if (arg == "--result") {
            std::string v = value();
            // Splits at the first '=', so the JSON itself may contain more of them. In
            // get_x={"a":"b=c"} the method is get_x and the rest is the result.
            size_t eq = v.find('=');
            if (eq == std::string::npos) {
                fprintf(stderr, "--result needs METHOD=JSON\n");
                return 2;
            }
            results.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--delay-ms") {
            fault.delayMs = std::stoi(value());
            anyFault = true;
        } else if (arg == "--silent") {
            silent.push_back(value());
        } else if (arg == "--split-at") {
            std::stringstream list(value());
            std::string part;
            // Offsets should be given in rising order, since the radar skips one that is not past
            // the cut before it. "10,40" sends a reply of 100 bytes as 10, 30 and 60.
            while (std::getline(list, part, ',')) {
                fault.splitAt.push_back(static_cast<size_t>(std::stoul(part)));
            }
            anyFault = true;
        } else if (arg == "--trailing") {
            fault.trailing = value();
            anyFault = true;
        } else if (arg == "--overlong") {
            fault.overlongBytes = static_cast<size_t>(std::stoul(value()));
            anyFault = true;
        } else if (arg == "--non-json") {
            fault.nonJson = true;
            anyFault = true;
        } else if (arg == "--id-delta") {
            fault.idDelta = std::stoi(value());
            anyFault = true;
        } else if (arg == "--unsolicited") {
            fault.before = value();
            anyFault = true;
        } else if (arg == "--close-after") {
            closeAfter = std::stoi(value());
        } else if (arg == "--data-rate") {
            dataRate = std::stod(value());
        } else {
            fprintf(stderr, "unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    // The radar takes its options here, so parsing must be complete. The calls below come before
    // start, which makes them hold from the first request on.
    fakeorvel::FakeOrvelRadar radar(options);
    if (!keyDir.empty()) {
        for (const char* role : {"SUPER_USER", "FIELD_UPGRADE_USER", "APPLICATION_ENGINEER",
                                 "EXPERIMENTAL_USER", "RESELLER", "CORVANE_ONLY"}) {
            std::string lower = role;
            for (char& c : lower) {
                // tolower is undefined for negative values, hence the cast to unsigned char first.
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            }
            std::string pem;
            // SUPER_USER is looked up as authorize-super_user-v1-priv.pem. A file that cannot be
            // opened is passed over without a message, and authorising that role then fails.
            if (readFile(keyDir + "/authorize-" + lower + "-v1-priv.pem", &pem)) {
                radar.setRoleKey(role, pem);
            }
        }
    }
    for (const auto& r : results) {
        radar.setResult(r.first, r.second);
    }
    // These go in before the general fault below. That one matches all methods without limit, so
    // if it came first the radar would never get to the silent ones.
    for (const std::string& method : silent) {
        fakeorvel::Fault quiet;
        quiet.method = method;
        quiet.silent = true;
        radar.addFault(quiet);
    }
    if (anyFault) {
        radar.addFault(fault);
    }
    radar.setCloseAfterRequests(closeAfter);

    std::string error;
    if (!radar.start(&error)) {
        fprintf(stderr, "fake-orvel-radar: %s\n", error.c_str());
        return 1;
    }
    // The number comes from the radar and not from the options, which hold 0 when an ephemeral
    // port was asked for.
    printf("fake Orvel radar listening on %s:%u\n", options.host.c_str(), radar.port());
    std::vector<std::unique_ptr<fakeorvel::FakeDataPort>> dataPorts;
    if (dataRate >= 0) {
        for (const fakeorvel::DataKindInfo& kind : fakeorvel::dataKinds()) {
            dataPorts.push_back(
                std::make_unique<fakeorvel::FakeDataPort>(kind.bit, options.host, kind.radarPort));
            // One port that cannot be opened ends the program, even though the control port is
            // already listening. The radar's destructor stops its thread on this way out.
            if (!dataPorts.back()->start(&error)) {
                fprintf(stderr, "fake-orvel-radar: %s port %u: %s\n", kind.name, kind.radarPort,
                        error.c_str());
                return 1;
            }
            if (dataRate > 0) {
                dataPorts.back()->startStream(dataRate);
            }
            printf("%s data port on %s:%u\n", kind.name, options.host.c_str(), kind.radarPort);
        }
    }
    // Output to a pipe or file is buffered in full, so without the flush a script waiting for the
    // port number would see nothing while the program runs.
    fflush(stdout);
    // Installed once everything is up; an interrupt during the start still ends the program in the
    // default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) {
        pause();
    }
    dataPorts.clear();
    radar.stop();
    return 0;
}
