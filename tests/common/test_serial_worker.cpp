// The worker that takes blocking calls off the GUI thread: one job at a time, in order, never on the
// caller's thread, and idle only once the running job has returned.

#include "common/SerialWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace kelda {
namespace {

TEST(SerialWorker, RunsJobsInOrderOffTheCallerAndIsIdleOnlyWhenTheLastHasReturned) {
    std::vector<int> order; // written by the jobs only, read after waitIdle
    std::atomic<bool> onCaller{false};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SerialWorker worker;
    EXPECT_FALSE(worker.busy());
    const std::thread::id caller = std::this_thread::get_id();
    worker.post([&, released] {
        onCaller = onCaller || std::this_thread::get_id() == caller;
        released.wait();
        order.push_back(1);
    });
    for (int i = 2; i <= 4; ++i) {
        worker.post([&, i] { order.push_back(i); });
    }
    EXPECT_TRUE(worker.busy());
    auto idle = std::async(std::launch::async, [&] { worker.waitIdle(); });
    EXPECT_EQ(idle.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "idle while a job still runs";
    release.set_value();
    ASSERT_EQ(idle.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(onCaller);
}

TEST(SerialWorker, EndingRunsTheJobsAlreadyHandedOver) {
    std::atomic<int> ran{0};
    {
        SerialWorker worker;
        for (int i = 0; i < 5; ++i) {
            worker.post([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 5);
}

} // namespace
} // namespace kelda
