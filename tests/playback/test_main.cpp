#include "common/Log.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Charts, timers and the broker need an application object and its event loop. Recorded times are UTC
// while logs show local time: a zone three and a half hours off UTC shows any mix-up.
int main(int argc, char** argv) {
    setenv("TZ", "XST+3:30", 1);
    tzset();
    QCoreApplication app(argc, argv);
    // Thousands of ticks: only tests that read the log ask for its detail.
    kelda::Log::getInstance().setLevel(kelda::WARN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
