#pragma once
// Pieces shared by the data-port, recording and dump tests: a recorder of packet batches and
// connect outcomes per data kind, and a fixture with a context and fake data ports.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "FakeOrvelDataPort.h"
#include "TavikTestSupport.h"

namespace tavik_test {

// What the process holds in memory now, for checks that a steady stream keeps few pages resident.
inline long residentKb() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

inline uint32_t packetLength(const uint8_t* p) {
    return static_cast<uint32_t>(p[8]) | static_cast<uint32_t>(p[9]) << 8 |
           static_cast<uint32_t>(p[10]) << 16 | static_cast<uint32_t>(p[11]) << 24;
}

// Splits a byte stream of well-formed packets into its packets.
inline std::vector<std::string> splitPackets(const std::string& stream) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos + 12 <= stream.size()) {
        uint32_t len = packetLength(reinterpret_cast<const uint8_t*>(stream.data() + pos));
        if (len < 12 || pos + len > stream.size()) {
            break;
        }
        out.push_back(stream.substr(pos, len));
        pos += len;
    }
    return out;
}

// What the library handed to the callbacks of one data kind. Batches are copied whole.
struct KindLog {
    std::vector<std::string> packets;
    std::vector<uint64_t> batchSizes;
    std::vector<int> batchStatuses;
    std::vector<int32_t> subscriptionIds;
    std::vector<int> connectStatuses;
};

// The callbacks know their kind only by function, so one pair per kind reports into a shared map
// keyed by context and kind.
class DataLog {
public:
    static DataLog& instance() {
        static DataLog log;
        return log;
    }
    void addBatch(tavik_context* ctx, int kind, int status, int32_t id, const uint8_t* const* packets,
                  uint64_t count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        KindLog& k = m_logs[{ctx, kind}];
        k.batchSizes.push_back(count);
        k.batchStatuses.push_back(status);
        k.subscriptionIds.push_back(id);
        for (uint64_t i = 0; i < count; ++i) {
            k.packets.emplace_back(reinterpret_cast<const char*>(packets[i]), packetLength(packets[i]));
        }
        m_changed.notify_all();
    }
    void addConnect(tavik_context* ctx, int kind, int status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_logs[{ctx, kind}].connectStatuses.push_back(status);
        m_changed.notify_all();
    }
    KindLog get(tavik_context* ctx, int kind) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_logs[{ctx, kind}];
    }
    bool waitPackets(tavik_context* ctx, int kind, size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return m_logs[{ctx, kind}].packets.size() >= count;
        });
    }
    bool waitConnects(tavik_context* ctx, int kind, size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return m_logs[{ctx, kind}].connectStatuses.size() >= count;
        });
    }
    void forget(tavik_context* ctx) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_logs.begin(); it != m_logs.end();) {
            it = it->first.first == ctx ? m_logs.erase(it) : std::next(it);
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::pair<tavik_context*, int>, KindLog> m_logs;
};

template <int Kind>
void onBatch(tavik_context* ctx, int status, int32_t id, const uint8_t* const* p, uint64_t n) {
    DataLog::instance().addBatch(ctx, Kind, status, id, p, n);
}
template <int Kind> void onConnect(tavik_context* ctx, int status) {
    DataLog::instance().addConnect(ctx, Kind, status);
}

using SubscribeFn = int (*)(tavik_context*, int, int32_t, tavik_connect_callback,
                            tavik_packet_batch_callback);
using UnsubscribeFn = int (*)(tavik_context*);

struct KindApi {
    int kind;
    SubscribeFn subscribe;
    UnsubscribeFn unsubscribe;
    tavik_connect_callback onConnect;
    tavik_packet_batch_callback onBatch;
};

inline const std::vector<KindApi>& kindApis() {
    static const std::vector<KindApi> apis = {
        {TAVIK_TRACKS, tavik_subscribe_tracks, tavik_unsubscribe_tracks, onConnect<TAVIK_TRACKS>,
         onBatch<TAVIK_TRACKS>},
        {TAVIK_DETECTIONS, tavik_subscribe_detections, tavik_unsubscribe_detections,
         onConnect<TAVIK_DETECTIONS>, onBatch<TAVIK_DETECTIONS>},
        {TAVIK_BEAMS, tavik_subscribe_beams, tavik_unsubscribe_beams, onConnect<TAVIK_BEAMS>,
         onBatch<TAVIK_BEAMS>},
        {TAVIK_MEASUREMENTS, tavik_subscribe_measurements, tavik_unsubscribe_measurements,
         onConnect<TAVIK_MEASUREMENTS>, onBatch<TAVIK_MEASUREMENTS>},
        {TAVIK_COOKIES, tavik_subscribe_cookies, tavik_unsubscribe_cookies, onConnect<TAVIK_COOKIES>,
         onBatch<TAVIK_COOKIES>},
        {TAVIK_STATUS, tavik_subscribe_status, tavik_unsubscribe_status, onConnect<TAVIK_STATUS>,
         onBatch<TAVIK_STATUS>},
        {TAVIK_KINEMATICS, tavik_subscribe_kinematics, tavik_unsubscribe_kinematics,
         onConnect<TAVIK_KINEMATICS>, onBatch<TAVIK_KINEMATICS>},
    };
    return apis;
}

// One unsubscribe gives up after the library's two seconds while the request stays pending; a loaded
// machine can keep the loop thread from serving it that soon, so the test asks again for up to 30 s.
inline int unsubscribePatiently(UnsubscribeFn unsubscribe, tavik_context* ctx) {
    int rc = -1;
    for (int attempt = 0; attempt < 15 && rc != 0; ++attempt) {
        rc = unsubscribe(ctx);
    }
    return rc;
}

inline const KindApi& kindApi(int kind) {
    for (const KindApi& a : kindApis()) {
        if (a.kind == kind) {
            return a;
        }
    }
    throw std::invalid_argument("kind");
}

// A context with one fake data port per kind, each started on its own ephemeral loopback port.
class DataPortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fakeorvel::DataKindInfo& k : fakeorvel::dataKinds()) {
            auto port = std::make_unique<fakeorvel::FakeDataPort>(k.bit);
            std::string error;
            ASSERT_TRUE(port->start(&error)) << error;
            m_ports[k.bit] = std::move(port);
        }
        m_ctx = newContext("RadarOrvMgr1");
        ASSERT_NE(m_ctx, nullptr);
        DataLog::instance().forget(m_ctx);
    }
    void TearDown() override {
        if (m_ctx != nullptr) {
            EXPECT_EQ(tavik_destroy_context(m_ctx), 0);
            DataLog::instance().forget(m_ctx);
        }
        m_ports.clear();
    }
    fakeorvel::FakeDataPort& fake(int kind) { return *m_ports.at(kind); }
    // Subscribes the kind with its recording callbacks and waits until it is connected.
    void subscribe(int kind, int32_t id = 7, bool withPackets = true) {
        const KindApi& api = kindApi(kind);
        size_t before = DataLog::instance().get(m_ctx, kind).connectStatuses.size();
        ASSERT_EQ(
            api.subscribe(m_ctx, fake(kind).port(), id, api.onConnect, withPackets ? api.onBatch : nullptr),
            0);
        ASSERT_TRUE(DataLog::instance().waitConnects(m_ctx, kind, before + 1, WAIT_MS));
        ASSERT_EQ(DataLog::instance().get(m_ctx, kind).connectStatuses.back(), 0);
        ASSERT_TRUE(waitUntil([&] { return fake(kind).hasClient(); }, WAIT_MS));
    }
    KindLog log(int kind) { return DataLog::instance().get(m_ctx, kind); }
    bool waitPackets(int kind, size_t count, int timeoutMs = WAIT_MS) {
        return DataLog::instance().waitPackets(m_ctx, kind, count, timeoutMs);
    }

    std::map<int, std::unique_ptr<fakeorvel::FakeDataPort>> m_ports;
    tavik_context* m_ctx = nullptr;
};

} // namespace tavik_test
