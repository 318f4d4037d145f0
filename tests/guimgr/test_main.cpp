#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

// The charts, the broker's deliveries and the model's screen query need a GUI application object. Listing
// the tests does without one: the platform's own allocations would otherwise count as leaks there.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QGuiApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
