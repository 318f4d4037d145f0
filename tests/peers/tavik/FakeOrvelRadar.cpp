/*
 * Runs a TCP server on one background thread that reads CR LF lines, answers them with JSON text
 * and can delay, cut, pad or replace those answers. Bytes go from readClient through handleLine to
 * replyFor, which picks the fault and the body, and out again through writeAll. Other threads
 * change the settings and read the record under m_mutex and wait on m_changed for progress.
 * m_writeMutex guards the client descriptor and sending, so a line can be sent while a reply is
 * being delayed. The two mutexes are never held together, which rules out a deadlock between them.
 */
#include "FakeOrvelRadar.h"

#include "FakeOrvelCanned.h"

#include <arpa/inet.h>
#include <cJSON.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace fakeorvel {

namespace {

// Each byte gives two hex digits, high half first, so 32 random bytes make 64 characters; 0xA7
// becomes "a7".
std::string randomSessionId() {
    unsigned char bytes[32];
    RAND_bytes(bytes, sizeof bytes);
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

// Lets cJSON add the quotes and escapes, so the text can be pasted straight into a hand-built
// reply. If printing fails, an empty JSON string keeps the reply well formed.
std::string jsonString(const std::string& text) {
    cJSON* s = cJSON_CreateString(text.c_str());
    char* printed = cJSON_PrintUnformatted(s);
    std::string out = printed ? printed : "\"\"";
    cJSON_free(printed);
    cJSON_Delete(s);
    return out;
}

// A null object, an absent key and a value that is not a string all give an empty string, so
// callers can pass on the result of a failed parse without checking it.
std::string textMember(const cJSON* object, const char* key) {
    const char* value = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(object, key));
    return value ? value : "";
}

// An unreadable key, a base64 length that is not a multiple of four and a failed decryption all
// return an empty string, so the caller must not take an empty result for a match.
std::string decryptBase64(const std::string& privatePem, const std::string& base64) {
    BIO* bio = BIO_new_mem_buf(privatePem.data(), static_cast<int>(privatePem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr) {
        return {};
    }
    std::vector<unsigned char> raw(base64.size() / 4 * 3 + 3);
    int len = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                              static_cast<int>(base64.size()));
    std::string plain;
    if (len > 0 && base64.size() % 4 == 0) {
        // EVP_DecodeBlock counts the '=' characters as decoded zero bytes, and RSA needs the exact
        // ciphertext length. For a 2048-bit key, 344 characters ending in "==" decode to 258, less
        // 2 gives the 256 bytes of the ciphertext.
        size_t padding = 0;
        for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i) {
            ++padding;
        }
        size_t cipherLen = static_cast<size_t>(len) - padding;
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        size_t outLen = 0;
        if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 &&
            EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
            EVP_PKEY_decrypt(ctx, nullptr, &outLen, raw.data(), cipherLen) > 0) {
            // The call with a null buffer gave only an upper bound. The second call sets outLen to
            // the real length, which is why the text is taken by outLen and not by the size of the
            // buffer.
            std::vector<unsigned char> out(outLen);
            if (EVP_PKEY_decrypt(ctx, out.data(), &outLen, raw.data(), cipherLen) > 0) {
                plain.assign(reinterpret_cast<char*>(out.data()), outLen);
            }
        }
        EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return plain;
}

// Returns the listening descriptor, which the caller must close, or -1 with nothing left open and
// boundPort untouched. The host must be a numeric IPv4 address, as inet_pton resolves no names.
int listenLoopback(const std::string& host, uint16_t port, int backlog, uint16_t* boundPort) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    // For port 0 the kernel chooses the number during bind, so the address is read back to learn
    // it.
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *boundPort = ntohs(addr.sin_port);
    return fd;
}

} // namespace

FakeOrvelRadar::FakeOrvelRadar(Options options) : m_options(std::move(options)) {}

FakeOrvelRadar::~FakeOrvelRadar() {
    stop();
}

bool FakeOrvelRadar::start(std::string* error) {
    if (m_options.host.rfind("127.", 0) != 0) {
        if (error) {
            *error = "the fake radar listens on loopback addresses only";
        }
        return false;
    }
    m_listenFd = listenLoopback(m_options.host, m_options.port, 8, &m_port);
    if (m_listenFd < 0) {
        if (error) {
            *error = std::string("cannot listen: ") + strerror(errno);
        }
        return false;
    }
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    // Must be set before the thread starts, because run leaves its loop as soon as it sees false.
    m_running = true;
    m_thread = std::thread(&FakeOrvelRadar::run, this);
    return true;
}

// The exchange lets only the first call after a start do the work, so an explicit stop followed by
// the destructor is fine, and so is a stop without a start.
void FakeOrvelRadar::stop() {
    if (!m_running.exchange(false)) {
        return;
    }
    {
        // A reply held back by a delay lets go.
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_running changes outside the mutex. Taking the mutex here keeps the notification from
        // falling between a waiter's check of m_running and its going to sleep, where it would be
        // lost.
        m_changed.notify_all();
    }
    uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    // The thread uses all three descriptors, so it has to end before they are closed. The write to
    // the eventfd gets it out of poll.
    m_thread.join();
    closeClient();
    close(m_listenFd);
    close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;
}

void FakeOrvelRadar::run() {
    while (m_running) {
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {m_listenFd, POLLIN, 0}, {m_clientFd, POLLIN, 0}};
        int count = m_clientFd >= 0 ? 3 : 2;
        // A timeout or an interrupted poll only leads to another look at m_running, at the latest
        // after 200 ms.
        if (poll(fds, count, 200) <= 0) {
            continue;
        }
        if (fds[0].revents) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            acceptClient();
        }
        if (count == 3 && fds[2].revents) {
            readClient();
        }
    }
}

void FakeOrvelRadar::acceptClient() {
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // A newer connection replaces the old one, as the radar serves one client at a time.
    closeClient();
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        m_clientFd = fd;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // What belongs to one connection starts afresh: half a line from the old client must not be
    // joined to the new one's first line, and roles granted earlier no longer count. m_requests
    // and m_received are kept and go on growing across connections.
    m_inbox.clear();
    m_answeredOnConnection = 0;
    m_granted.clear();
    m_sessionId = m_options.sessionId.empty() ? randomSessionId() : m_options.sessionId;
    ++m_connections;
    m_changed.notify_all();
}

// The lock keeps the descriptor from being closed, and its number reused, while another thread is
// sending on it. Without a client this does nothing.
void FakeOrvelRadar::closeClient() {
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    if (m_clientFd >= 0) {
        close(m_clientFd);
        m_clientFd = -1;
    }
}

void FakeOrvelRadar::readClient() {
    char buf[65536];
    ssize_t n = recv(m_clientFd, buf, sizeof buf, 0);
    // Zero means the client closed its side or dropClient shut the socket down; both end here, as
    // does a receive error.
    if (n <= 0) {
        closeClient();
        return;
    }
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(buf, static_cast<size_t>(n));
        m_inbox.append(buf, static_cast<size_t>(n));
        size_t end;
        // TCP keeps no line boundaries, so one read may hold several lines or part of one. After
        // "A\r\nB" the line "A\r\n" is taken and "B" stays in m_inbox for the next read.
        while ((end = m_inbox.find("\r\n")) != std::string::npos) {
            lines.push_back(m_inbox.substr(0, end + 2));
            m_inbox.erase(0, end + 2);
        }
        m_changed.notify_all();
    }
    // The lines are handled after m_mutex is released, since handleLine locks it again. If an
    // answer closes the connection, the remaining lines of this read are neither answered nor
    // added to m_requests, though their bytes are in m_received.
    for (const std::string& line : lines) {
        if (m_clientFd < 0) {
            break;
        }
        handleLine(line);
    }
}

// A line that is not a JSON object is still recorded and answered, with an empty method and a null
// id.
void FakeOrvelRadar::handleLine(const std::string& line) {
    Request request;
    request.line = line;
    cJSON* root = cJSON_ParseWithLength(line.data(), line.size() - 2);
    if (cJSON_IsObject(root)) {
        request.method = textMember(root, "method");
        const cJSON* id = cJSON_GetObjectItemCaseSensitive(root, "id");
        if (cJSON_IsNumber(id)) {
            request.hasId = true;
            request.id = static_cast<long long>(id->valuedouble);
        }
        const cJSON* params = cJSON_GetObjectItemCaseSensitive(root, "params");
        if (params != nullptr) {
            char* printed = cJSON_PrintUnformatted(params);
            request.params = printed ? printed : "";
            cJSON_free(printed);
        }
    }
    cJSON_Delete(root);

    bool silent = false;
    Fault fault;
    std::string reply = replyFor(request, &silent, &fault);
    bool closeNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        // Silent requests count too. The request is recorded before its reply goes out, so
        // waitForRequests can return while the reply is still held back.
        ++m_answeredOnConnection;
        closeNow = m_closeAfter >= 0 && m_answeredOnConnection >= m_closeAfter;
        m_changed.notify_all();
    }
    if (!silent) {
        if (fault.delayMs > 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // m_changed is also notified for other events, so the condition decides whether to go
            // on. The mutex is free during the wait, but this thread accepts and reads nothing
            // until the reply is out.
            m_changed.wait_for(lock, std::chrono::milliseconds(fault.delayMs),
                               [this] { return m_hurry || !m_running; });
            m_hurry = false;
        }
        if (!fault.before.empty()) {
            writeAll(fault.before + "\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.splitPauseMs));
        }
        std::string bytes = reply + fault.trailing;
        size_t from = 0;
        // Offsets must rise; one that is not past the last cut or lies at or beyond the end is
        // skipped. For 100 bytes and offsets 5, 5, 400 the writes are bytes 0 to 4 and 5 to 99.
        // Trailing bytes count towards the length.
        for (size_t cut : fault.splitAt) {
            if (cut <= from || cut >= bytes.size()) {
                continue;
            }
            writeAll(bytes.substr(from, cut - from));
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.splitPauseMs));
            from = cut;
        }
        writeAll(bytes.substr(from));
    }
    if (closeNow) {
        closeClient();
    }
}

// Holds m_mutex throughout, so authorize and the lookups it makes must not lock it again.
std::string FakeOrvelRadar::replyFor(const Request& request, bool* silentOut, Fault* faultOut) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Fault& f : m_faults) {
        // Only the first live match applies, so faults do not combine and an earlier one hides
        // later ones for the same method. With times 2 it serves two replies, reaches 0 and is
        // passed over from then on; a negative count is never reduced.
        if (f.times != 0 && (f.method.empty() || f.method == request.method)) {
            *faultOut = f;
            if (f.times > 0) {
                --f.times;
            }
            break;
        }
    }
    *silentOut = faultOut->silent;
    // Returning here skips the method's effect, so authorize_role grants nothing. A silent fault
    // does not: the role is granted though no reply is sent.
    if (faultOut->nonJson) {
        return "this is not JSON\r\n";
    }
    std::string id = request.hasId ? std::to_string(request.id + faultOut->idDelta) : "null";
    std::string body;
    // A fixed reply comes before the built-in ones. Fixing authorize_role therefore bypasses the
    // key check and leaves m_granted unchanged.
    auto fixed = m_results.find(request.method);
    if (fixed != m_results.end()) {
        body = fixed->second;
    } else if (request.method == "get_idn") {
        body = "\"result\":{\"org\":\"Orvel\",\"product\":\"Brenvo\",\"serial\":\"BRV-000123\","
               "\"bundle_version\":\"7.9.2-bundle\",\"api_version\":" +
               jsonString(m_options.apiVersion) +
               ",\"MAC_1G\":\"00:11:22:33:44:55\",\"MAC_10G\":\"00:11:22:33:44:56\","
               "\"gnss_module_serial\":\"GN-42\",\"camera_serial\":\"CAM-7\",\"enhanced_accelerometer_cal\":"
               "true}";
    } else if (request.method == "get_session_id") {
        body = "\"result\":{\"session_id\":" + jsonString(m_sessionId) + "}";
    } else if (request.method == "authorize_role") {
        body = authorize(request.params);
    } else if (request.method == "list_authorized_roles") {
        body = "\"result\":{\"roles\":[";
        bool first = true;
        for (const std::string& role : m_granted) {
            body += (first ? "" : ",") + jsonString(role);
            first = false;
        }
        body += "]}";
    } else if (!cannedResult(request.method).empty()) {
        body = "\"result\":" + cannedResult(request.method);
    } else {
        body = "\"result\":{}";
    }
    std::string reply = "{\"id\":" + id + "," + body;
    // ,"padding":"x…x"} brings the line (CR LF not counted) to the asked length.
    if (faultOut->overlongBytes > reply.size() + 14) {
        reply += ",\"padding\":\"" + std::string(faultOut->overlongBytes - reply.size() - 14, 'x') + "\"";
    }
    return reply + "}\r\n";
}

// The client proves its role by sending the session id twice: plain as uuid, and as key, encrypted
// with the role's public key and base64 encoded. An unknown role gets the same error as a wrong
// key.
std::string FakeOrvelRadar::authorize(const std::string& params) {
    cJSON* p = cJSON_Parse(params.c_str());
    std::string role = textMember(p, "role");
    std::string uuid = textMember(p, "uuid");
    std::string key = textMember(p, "key");
    cJSON_Delete(p);
    auto pem = m_roleKeys.find(role);
    // Since decryptBase64 returns an empty string on failure, an empty session id would match a
    // failed decryption; the check excludes that.
    bool granted = pem != m_roleKeys.end() && !m_sessionId.empty() && uuid == m_sessionId &&
                   decryptBase64(pem->second, key) == m_sessionId;
    if (!granted) {
        return "\"error\":{\"code\":-32001,\"message\":\"Authorization failed\"}";
    }
    m_granted.insert(role);
    return "\"result\":{}";
}

// One call's bytes are not mixed with those of another thread, but a reply cut into several writes
// can have other lines land between its pieces. Without a client the bytes are dropped.
void FakeOrvelRadar::writeAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    size_t sent = 0;
    while (m_clientFd >= 0 && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error, where SIGPIPE would end the process.
        ssize_t n = send(m_clientFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void FakeOrvelRadar::setApiVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options.apiVersion = version;
}

// Takes effect with the next connection, because acceptClient chooses the id; the current session
// keeps its own.
void FakeOrvelRadar::setSessionId(const std::string& sessionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options.sessionId = sessionId;
}

void FakeOrvelRadar::setRoleKey(const std::string& role, const std::string& privatePem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_roleKeys[role] = privatePem;
}

// The JSON text is pasted into the reply unchecked, so it must be valid. setResult and setError
// share one entry per method, and the later call wins.
void FakeOrvelRadar::setResult(const std::string& method, const std::string& resultJson) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[method] = "\"result\":" + resultJson;
}

void FakeOrvelRadar::setError(const std::string& method, int code, const std::string& message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[method] =
        "\"error\":{\"code\":" + std::to_string(code) + ",\"message\":" + jsonString(message) + "}";
}

void FakeOrvelRadar::addFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.push_back(fault);
}

void FakeOrvelRadar::clearFaults() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.clear();
}

// Requests already counted on the current connection are included. Zero acts like 1, as the check
// follows the counting.
void FakeOrvelRadar::setCloseAfterRequests(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeAfter = count;
}

void FakeOrvelRadar::sendUnsolicited(const std::string& line) {
    writeAll(line + "\r\n");
}

void FakeOrvelRadar::sendRaw(const std::string& bytes) {
    writeAll(bytes);
}

void FakeOrvelRadar::dropClient() {
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    if (m_clientFd >= 0) {
        // Shut down only: the radar thread notices and closes the descriptor itself.
        shutdown(m_clientFd, SHUT_RDWR);
    }
}

void FakeOrvelRadar::hurry() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hurry = true;
    m_changed.notify_all();
}

std::vector<Request> FakeOrvelRadar::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FakeOrvelRadar::methods() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const Request& r : m_requests) {
        out.push_back(r.method);
    }
    return out;
}

std::string FakeOrvelRadar::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int FakeOrvelRadar::connections() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

std::string FakeOrvelRadar::currentSessionId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionId;
}

std::set<std::string> FakeOrvelRadar::grantedRoles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_granted;
}

// Counts from construction over all connections, not from this call, so a number already reached
// returns true at once. A timeout returns false.
bool FakeOrvelRadar::waitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

bool FakeOrvelRadar::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connections >= count; });
}

// Binding to port 0 finds a free number, and closing the listener before returning makes a connect
// to it fail.
uint16_t refusedPort() {
    uint16_t port = 0;
    int fd = listenLoopback("127.0.0.1", 0, 1, &port);
    close(fd);
    return port;
}

HangingPort::HangingPort() {
    m_listenFd = listenLoopback("127.0.0.1", 0, 0, &m_port);
    // With a backlog of 0 the kernel queues one connection; once it is queued and never accepted,
    // further SYNs are dropped and their connects hang.
    m_fillerFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    (void)!connect(m_fillerFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
}

HangingPort::~HangingPort() {
    close(m_fillerFd);
    close(m_listenFd);
}

// Returns two empty strings if no key can be made. The private key is written without a
// passphrase, as decryptBase64 supplies none when reading it.
RsaKeyPair generateRsaKeyPair(int bits) {
    RsaKeyPair pair;
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned int>(bits));
    if (key == nullptr) {
        return pair;
    }
    BIO* pub = BIO_new(BIO_s_mem());
    BIO* priv = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(pub, key);
    PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory and the text has no terminating zero, so it is
    // copied by length before the BIO is freed.
    long len = BIO_get_mem_data(pub, &data);
    pair.publicPem.assign(data, static_cast<size_t>(len));
    len = BIO_get_mem_data(priv, &data);
    pair.privatePem.assign(data, static_cast<size_t>(len));
    BIO_free(pub);
    BIO_free(priv);
    EVP_PKEY_free(key);
    return pair;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

} // namespace fakeorvel
