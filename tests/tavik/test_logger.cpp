// The library's levelled logger: console filtering, file sinks, their slots and the line layout.
// Two tests look at the state before any context exists and so need the process of their own that
// CTest gives every test.

#include <gtest/gtest.h>

#include <regex>

#include "TavikTestSupport.h"

using namespace tavik_test;

namespace {

// Runs the body with stderr redirected and returns what was written meanwhile. GoogleTest allows
// one stderr capture at a time, so the body must not call this function again.
std::string captureConsole(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

// Opens for appending and gives null if the file cannot be opened. The tests hand the stream to
// the logger and close it themselves only where the logger refuses it.
FILE* openSink(const TempDir& dir, const std::string& name) {
    return fopen(dir.file(name).c_str(), "a");
}

// The logger is process-wide: each test leaves it as it found it.
class TavikLogger : public ::testing::Test {
protected:
    void TearDown() override {
        // Removing an empty slot just returns -1, so the loop need not know which sinks a test
        // added, even if an assertion ended it early.
        for (int slot = 0; slot < TAVIK_LOG_SINKS; ++slot) {
            tavik_log_remove_sink(slot);
        }
        tavik_log_set_level(TAVIK_LOG_TRACE);
    }
};

} // namespace

TEST_F(TavikLogger, ConsoleShowsEveryLevelUntilALevelIsSet) {
    std::string out = captureConsole([] {
        for (int level = TAVIK_LOG_TRACE; level <= TAVIK_LOG_FATAL; ++level) {
            tavik_log(level, "src/x.cpp", 10, "message %d", level);
        }
    });
    // The numbers are written out here while the messages were sent by name, which ties the named
    // levels to the values 0 to 5.
    for (int level = 0; level <= 5; ++level) {
        EXPECT_NE(out.find("message " + std::to_string(level)), std::string::npos) << level;
    }
    // Time, the coloured level name padded to five, the grey source and line, the message.
    EXPECT_TRUE(std::regex_search(
        out, std::regex("\\d\\d:\\d\\d:\\d\\d \x1b\\[32mINFO \x1b\\[0m \x1b\\[90msrc/x\\.cpp:10:"
                        "\x1b\\[0m message 2\n")))
        << out;
}

TEST_F(TavikLogger, GlobalLevelFiltersTheConsoleOnlyAndSinksKeepTheirOwnLevel) {
    TempDir dir;
    // The global level hides the debug line on the console, yet debug.log still receives it
    // because its own level is lower.
    tavik_log_set_level(TAVIK_LOG_INFO);
    ASSERT_EQ(tavik_log_add_file_sink(openSink(dir, "debug.log"), TAVIK_LOG_DEBUG), 0);
    ASSERT_EQ(tavik_log_add_file_sink(openSink(dir, "warn.log"), TAVIK_LOG_WARN), 1);
    std::string out = captureConsole([] {
        TAVIK_DEBUG("a debug line");
        TAVIK_WARN("a warn line");
        // 7 is above both file levels and the console level, so a plain threshold test would let
        // it through. Numbers outside the known levels have to be dropped by a check of their own.
        tavik_log(7, "src/x.cpp", 1, "level seven");
        tavik_log(-1, "src/x.cpp", 1, "level minus one");
    });
    // The sinks are still open at this point, so a line must have reached its file by the time the
    // log call returns.
    std::string debugFile = readFile(dir.file("debug.log"));
    std::string warnFile = readFile(dir.file("warn.log"));
    EXPECT_EQ(out.find("a debug line"), std::string::npos);
    EXPECT_NE(out.find("a warn line"), std::string::npos);
    EXPECT_NE(debugFile.find("a debug line"), std::string::npos);
    EXPECT_NE(debugFile.find("a warn line"), std::string::npos);
    EXPECT_EQ(warnFile.find("a debug line"), std::string::npos);
    EXPECT_NE(warnFile.find("a warn line"), std::string::npos);
    for (const std::string& text : {out, debugFile, warnFile}) {
        EXPECT_EQ(text.find("level seven"), std::string::npos);
        EXPECT_EQ(text.find("level minus one"), std::string::npos);
    }
}

TEST_F(TavikLogger, FileLineLayoutAndOneTimeStampPerMessage) {
    TempDir dir;
    ASSERT_EQ(tavik_log_add_file_sink(openSink(dir, "a.log"), TAVIK_LOG_TRACE), 0);
    ASSERT_EQ(tavik_log_add_file_sink(openSink(dir, "b.log"), TAVIK_LOG_TRACE), 1);
    std::string out =
        captureConsole([] { tavik_log(TAVIK_LOG_INFO, "src/tavik_user_cmds.cpp", 42, "get_%s", "idn"); });
    std::string a = readFile(dir.file("a.log"));
    std::string b = readFile(dir.file("b.log"));
    std::smatch m;
    // The match covers the whole file, so it also proves that exactly one line was written. The
    // match results point into the string a, which therefore has to stay unchanged until they are
    // used.
    ASSERT_TRUE(std::regex_match(a, m,
                                 std::regex("(\\d{4}-\\d\\d-\\d\\d (\\d\\d:\\d\\d:\\d\\d)) INFO  "
                                            "src/tavik_user_cmds\\.cpp:42: get_idn\n")))
        << a;
    // Equal files mean that both sinks got the same time stamp. Reading the clock per sink could
    // give different seconds.
    EXPECT_EQ(a, b);
    // The console line begins with the eight characters of HH:MM:SS, compared here with the time
    // part of the file's stamp.
    EXPECT_EQ(out.substr(0, 8), m[2].str());
}

TEST_F(TavikLogger, SinkSlotsAreReusedLowestFirst) {
    TempDir dir;
    for (int i = 0; i < TAVIK_LOG_SINKS; ++i) {
        ASSERT_EQ(tavik_log_add_file_sink(openSink(dir, "s" + std::to_string(i)), TAVIK_LOG_TRACE), i);
    }
    FILE* extra = openSink(dir, "extra");
    // With the slots full the logger turns the file away, and it stays with the caller, who closes
    // it.
    EXPECT_EQ(tavik_log_add_file_sink(extra, TAVIK_LOG_TRACE), -1);
    fclose(extra);
    EXPECT_EQ(tavik_log_remove_sink(0), 0);
    // An emptied slot counts as unused, so removing it twice fails, as do the numbers just outside
    // the range.
    EXPECT_EQ(tavik_log_remove_sink(0), -1);
    EXPECT_EQ(tavik_log_remove_sink(-1), -1);
    EXPECT_EQ(tavik_log_remove_sink(TAVIK_LOG_SINKS), -1);
    TAVIK_WARN("after removal");
    EXPECT_EQ(readFile(dir.file("s0")).find("after removal"), std::string::npos);
    EXPECT_NE(readFile(dir.file("s1")).find("after removal"), std::string::npos);
    // Slot 0 is the one gap while the higher slots are still taken, so the new sink goes there and
    // not to the end.
    EXPECT_EQ(tavik_log_add_file_sink(openSink(dir, "again"), TAVIK_LOG_TRACE), 0);
}

TEST_F(TavikLogger, LogFilesThroughTheLibraryApi) {
    TempDir dir;
    // Opening a file does not create the folders above it, so the path fails and no slot is used
    // up.
    EXPECT_EQ(tavik_add_log_file((dir.path() + "/missing/folder/x.log").c_str(), TAVIK_LOG_TRACE), -1);
    EXPECT_EQ(tavik_remove_log_file(5), -1);
    int slot = tavik_add_log_file(dir.file("lib.log").c_str(), TAVIK_LOG_INFO);
    ASSERT_EQ(slot, 0);
    tavik_log_versions();
    EXPECT_EQ(tavik_remove_log_file(slot), 0);
    TAVIK_WARN("after the file was removed");
    std::string text = readFile(dir.file("lib.log"));
    // Both versions belong to a single message with a line break inside, so the second line
    // carries no time stamp or level.
    EXPECT_NE(text.find("Libtavik: 7.8.0\nBrenvo API: 7.9.0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after the file was removed"), std::string::npos);
}

TEST_F(TavikLogger, FirstContextSetsInfoOnceAndLaterSetsChangeTheConsole) {
    // 6 lies above the highest level and means that no level has been set yet. This must come
    // before any context is created in the process.
    EXPECT_EQ(tavik_get_log_level(), 6);
    tavik_context* first = nullptr;
    ASSERT_EQ(tavik_create_context(&first, "first", "127.0.0.1"), 0);
    EXPECT_EQ(tavik_get_log_level(), TAVIK_LOG_INFO);
    std::string out = captureConsole([] { TAVIK_DEBUG("hidden debug"); });
    EXPECT_EQ(out.find("hidden debug"), std::string::npos);

    // A level chosen by the caller has to survive the second context. If creating a context set
    // INFO again, the check after it would find INFO and not ERROR.
    tavik_set_log_level(TAVIK_LOG_ERROR);
    tavik_context* second = nullptr;
    ASSERT_EQ(tavik_create_context(&second, "second", "127.0.0.1"), 0);
    EXPECT_EQ(tavik_get_log_level(), TAVIK_LOG_ERROR);
    out = captureConsole([] { TAVIK_WARN("hidden warn"); });
    EXPECT_EQ(out.find("hidden warn"), std::string::npos);
    EXPECT_EQ(tavik_destroy_context(first), 0);
    EXPECT_EQ(tavik_destroy_context(second), 0);
}
