#pragma once
// A fake Orvel-platform radar control port for tests: JSON-RPC over TCP on loopback, one JSON object
// per line ending in CR LF, with a session id, a configurable API version, role authorisation
// checked with real private keys, and fault knobs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fakeorvel {

struct Request {
    std::string line;   // as received, CR LF included
    std::string method; // empty when the line is not a JSON object with a "method"
    bool hasId = false;
    long long id = 0;
    std::string params; // "params" printed without blanks, empty when absent
};

// A change to how replies are sent. Applies to the replies of `method` (every method when empty),
// `times` times (-1: always).
struct Fault {
    std::string method;
    int times = -1;
    int delayMs = 0;
    bool silent = false;
    std::vector<size_t> splitAt; // byte offsets at which the reply is cut into separate writes
    int splitPauseMs = 30;
    std::string trailing;     // bytes written right after the reply's CR LF, in the same write
    size_t overlongBytes = 0; // the reply line padded to this many bytes before its CR LF
    bool nonJson = false;     // a line that is not JSON instead of the reply
    int idDelta = 0;          // the reply carries the request id plus this
    std::string before;       // an unsolicited line (CR LF added) written before the reply
};

struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 0; // 0: an ephemeral port
    std::string apiVersion = "7.9.0";
    std::string sessionId; // empty: a fresh random 64-character id per connection
};

class FakeOrvelRadar {
public:
    explicit FakeOrvelRadar(Options options = Options());
    ~FakeOrvelRadar();
    FakeOrvelRadar(const FakeOrvelRadar&) = delete;
    FakeOrvelRadar& operator=(const FakeOrvelRadar&) = delete;

    bool start(std::string* error = nullptr);
    void stop();
    uint16_t port() const { return m_port; }

    void setApiVersion(const std::string& version);
    void setSessionId(const std::string& sessionId);
    // Private key (PEM) with which the radar checks authorize_role for this role name.
    void setRoleKey(const std::string& role, const std::string& privatePem);
    // Fixed "result" object (JSON text) or "error" reply for a method.
    void setResult(const std::string& method, const std::string& resultJson);
    void setError(const std::string& method, int code, const std::string& message);
    void addFault(const Fault& fault);
    void clearFaults();
    // Close the connection after answering this many requests on it (-1: never).
    void setCloseAfterRequests(int count);
    // Writes a line (CR LF added) to the connected client now.
    void sendUnsolicited(const std::string& line);
    // Writes bytes as they are, without CR LF.
    void sendRaw(const std::string& bytes);
    void dropClient();
    // The reply being delayed now, or else the next one to be delayed, goes out at once: a test holds a
    // reply back for as long as it needs and then lets it go.
    void hurry();

    std::vector<Request> requests() const;
    std::vector<std::string> methods() const;
    std::string received() const;
    int connections() const;
    std::string currentSessionId() const;
    std::set<std::string> grantedRoles() const;
    bool waitForRequests(size_t count, int timeoutMs) const;
    bool waitForConnections(int count, int timeoutMs) const;

private:
    void run();
    void acceptClient();
    void readClient();
    void closeClient();
    void handleLine(const std::string& line);
    std::string replyFor(const Request& request, bool* silentOut, Fault* faultOut);
    std::string authorize(const std::string& params);
    void writeAll(const std::string& bytes);

    Options m_options;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    int m_clientFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_inbox;
    std::string m_sessionId;
    std::map<std::string, std::string> m_roleKeys;
    std::map<std::string, std::string> m_results;
    std::vector<Fault> m_faults;
    int m_closeAfter = -1;
    int m_answeredOnConnection = 0;
    std::vector<Request> m_requests;
    std::string m_received;
    int m_connections = 0;
    std::set<std::string> m_granted;
    bool m_hurry = false;
    std::mutex m_writeMutex;
};

// A loopback port on which nothing listens: connecting is refused.
uint16_t refusedPort();

// A loopback listener whose accept queue is full, so that a further connect hangs.
class HangingPort {
public:
    HangingPort();
    ~HangingPort();
    uint16_t port() const { return m_port; }

private:
    int m_listenFd = -1;
    int m_fillerFd = -1;
    uint16_t m_port = 0;
};

struct RsaKeyPair {
    std::string publicPem;
    std::string privatePem;
};
// Generated at run time; tests never use a stored key.
RsaKeyPair generateRsaKeyPair(int bits = 2048);
bool writeTextFile(const std::string& path, const std::string& text);

} // namespace fakeorvel
