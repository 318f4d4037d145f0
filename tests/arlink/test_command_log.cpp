/*
 * Checks the command log from the cleaning of its text up to the file on disk. The scrubber, the
 * splitter and the time format are tested alone, without a file. The CommandLog tests then write
 * through a command_logger into a folder of their own and read the result back from log.path().
 * Since the first written entry creates the file, checks that the folder is still empty have to
 * come before it, and passwords or the enabled flag have to be set before the entries they should
 * affect.
 */
#include "arlink/command_logger.h"
#include "arlink/password_scrubber.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

using namespace arlink;
namespace fs = std::filesystem;
using arlink_test::files_in;
using arlink_test::read_text;

namespace {

// The logged text is compared exactly, so it includes the single blank that follows each kept
// word: "LOGIN s3cret" is expected as "LOGIN **** ".
struct scrub_case {
    const char* name;
    std::vector<std::string> passwords;
    std::string text;
    std::string logged;
};

class Scrubber : public ::testing::TestWithParam<scrub_case> {};

} // namespace

TEST_P(Scrubber, HidesEveryOccurrenceAndNormalisesBlanks) {
    const scrub_case& c = GetParam();
    EXPECT_EQ(password_scrubber(c.passwords).scrub(c.text), c.logged);
}

// Each occurrence gets its own four stars, so s3crets3cret becomes eight. With abc and abcdef
// known, xabcdefx must give x****x; hiding the shorter password first would leave x****defx. A
// password with two blanks must be found although runs of blanks are collapsed, and "two words"
// must also be found where only that collapse forms it. The names become test names, so they have
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Scrubber,
    ::testing::Values(
        scrub_case{"no_password_known", {}, "SETPARAM  a   b", "SETPARAM a b "},
        scrub_case{"empty_command", {"s3cret"}, "", ""}, scrub_case{"only_blanks", {"s3cret"}, "   ", ""},
        scrub_case{"whole_word", {"s3cret"}, "LOGIN s3cret", "LOGIN **** "},
        scrub_case{"text_without_blanks", {"s3cret"}, "s3cret", "**** "},
        scrub_case{"kept_word_without_blanks", {"s3cret"}, "LOGOUT", "LOGOUT "},
        scrub_case{"punctuation_around", {"s3cret"}, "PASS=s3cret;", "PASS=****; "},
        scrub_case{"quotes_and_brackets", {"s3cret"}, "LOGIN \"s3cret\" (s3cret)", "LOGIN \"****\" (****) "},
        scrub_case{"tabs_stay_inside_words", {"s3cret"}, "LOGIN\ts3cret\tx", "LOGIN\t****\tx "},
        scrub_case{"line_end_after", {"s3cret"}, "LOGIN s3cret\r\n", "LOGIN ****\r\n "},
        scrub_case{"repeated_words", {"s3cret"}, "s3cret s3cret s3crets3cret", "**** **** ******** "},
        scrub_case{
            "several_roles", {"eng1", "root9", "dev7"}, "A eng1 B root9 C dev7", "A **** B **** C **** "},
        scrub_case{"longest_first", {"abc", "abcdef"}, "xabcdefx abc", "x****x **** "},
        scrub_case{"password_with_blank", {"two  words"}, "SET two  words now", "SET **** now "},
        scrub_case{"blank_collapse_forms_password", {"two words"}, "SET two  words now", "SET **** now "},
        scrub_case{"empty_password_ignored", {""}, "LOGIN x", "LOGIN x "},
        scrub_case{"prefix_is_not_a_match", {"s3cret"}, "s3cre s3cre7", "s3cre s3cre7 "}),
    [](const ::testing::TestParamInfo<scrub_case>& info) { return std::string(info.param.name); });

// Only the given separator divides the text, so a tab or line end stays inside its piece.
TEST(Split, DropsEmptyPiecesAndKeepsOtherWhiteSpace) {
    std::vector<std::string> pieces;
    split("  a\tb  c\r\n ", ' ', std::back_inserter(pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{"a\tb", "c\r\n"}));
    // The back inserter appends, so without this the second result would still start with the
    // pieces of the first.
    pieces.clear();
    split(",,x,,y,", ',', std::back_inserter(pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{"x", "y"}));
}

TEST(LogTimestamp, MillisecondsWithoutLeadingZeros) {
    // Built from local calendar fields, so the expected clock reading does not depend on the
    // machine's time zone. Years count from 1900 and months from 0, which makes 2 March.
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 21;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    // A negative value lets mktime work out whether daylight saving time applies on that day.
    local.tm_isdst = -1;
    const auto second = std::chrono::system_clock::from_time_t(std::mktime(&local));
    using std::chrono::milliseconds;
    EXPECT_EQ(format_log_timestamp(second + milliseconds(7)), "[09:05:03:7]");
    EXPECT_EQ(format_log_timestamp(second + milliseconds(12)), "[09:05:03:12]");
    EXPECT_EQ(format_log_timestamp(second), "[09:05:03:0]");
    EXPECT_EQ(format_log_timestamp(second + milliseconds(999)), "[09:05:03:999]");
}

class CommandLog : public ::testing::Test {
protected:
    // Outlives the loggers, which are locals of the test bodies, so the folder is still there when
    // they close.
    arlink_test::temp_folder temp;
};

TEST_F(CommandLog, FileIsNamedAfterItsTimeAndCreatedOnlyByTheFirstEntry) {
    command_logger log(temp.path());
    EXPECT_TRUE(log.path().is_absolute());
    EXPECT_EQ(log.path().parent_path(), temp.path());
    EXPECT_TRUE(std::regex_match(log.path().filename().string(),
                                 std::regex(R"(command_log_\[\d{4}-\d{2}-\d{2}T\d{6}\]\.txt)")));
    // Has to come before the first entry: constructing the logger settles the path but must not
    // create the file.
    EXPECT_TRUE(files_in(temp.path()).empty());
    log.arlink("first");
    EXPECT_EQ(files_in(temp.path()).size(), 1u);
}

TEST_F(CommandLog, EntriesCarryTimeSourceAndMessageWithPasswordsHidden) {
    command_logger log(temp.path());
    log.set_passwords({"s3cret"});
    log.user("LOGIN  s3cret");
    log.kelda("echo LOGIN s3cret\r\nOK\r\n");
    log.arlink("caller note with s3cret inside");
    log.general("info");
    log.push("no source");
    const std::string text = read_text(log.path());
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    // regex_match has to cover the whole text, so one stray byte fails it. Only the user entry has
    // its blanks collapsed and one added at the end; the others keep their text apart from the
    // passwords. The KELDA entry ends in \r\n\n because the log adds its own line end after the
    // one in the reply.
    const std::regex layout(R"(\[\d\d:\d\d:\d\d:\d{1,3}\] ARLINK:\nLOGIN \*\*\*\* \n)"
                            R"(\[\d\d:\d\d:\d\d:\d{1,3}\] KELDA:\necho LOGIN \*\*\*\*\r\nOK\r\n\n)"
                            R"(\[\d\d:\d\d:\d\d:\d{1,3}\] ARLINK API:\ncaller note with \*\*\*\* inside\n)"
                            R"(\[\d\d:\d\d:\d\d:\d{1,3}\] INFO:\ninfo\n)"
                            R"(\[\d\d:\d\d:\d\d:\d{1,3}\]:\nno source\n)");
    EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST_F(CommandLog, DisabledLogWritesNoSourcedEntryButStillPlainOnes) {
    command_logger log(temp.path());
    log.set_enabled(false);
    log.user("CMD");
    log.kelda("OK\r\n");
    log.arlink("x");
    // Must precede push, which ignores the switch and so creates the file.
    EXPECT_TRUE(files_in(temp.path()).empty());
    log.push("plain");
    EXPECT_NE(read_text(log.path()).find(":\nplain\n"), std::string::npos);
    log.set_enabled(true);
    log.arlink("back");
    EXPECT_NE(read_text(log.path()).find("ARLINK API:\nback\n"), std::string::npos);
}

TEST_F(CommandLog, FolderThatCannotBeOpenedFailsEachEntryUntilItExists) {
    const fs::path folder = temp.path() / "later";
    command_logger log(folder);
    try {
        log.arlink("x");
        // Without this a logger that silently dropped the entry would pass.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not open log file: " + log.path().string());
    }
    // The same logger is used again: a failed open is not remembered, and the next entry tries the
    // unchanged path anew.
    fs::create_directory(folder);
    log.arlink("now");
    EXPECT_NE(read_text(log.path()).find("now"), std::string::npos);
}

TEST_F(CommandLog, EntriesFromTwoThreadsNeverInterleave) {
    command_logger log(temp.path());
    const std::string a(3000, 'a');
    const std::string b(3000, 'b');
    std::thread first([&] {
        for (int i = 0; i < 200; ++i) {
            log.kelda(a);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 200; ++i) {
            log.user(b);
        }
    });
    first.join();
    second.join();
    // Each entry is a header line and a message line; a torn entry breaks the pairing.
    std::istringstream lines(read_text(log.path()));
    std::string header;
    std::string message;
    int kelda = 0;
    int user = 0;
    while (std::getline(lines, header) && std::getline(lines, message)) {
        // The size test comes first because size() - 6 would wrap around on a shorter line.
        const bool isKelda = header.size() >= 6 && header.compare(header.size() - 6, 6, "KELDA:") == 0;
        const bool isUser = header.size() >= 7 && header.compare(header.size() - 7, 7, "ARLINK:") == 0;
        ASSERT_TRUE(isKelda || isUser) << header.substr(0, 40);
        // The user entry gains the blank the scrubber puts after a word, the KELDA entry does not.
        ASSERT_EQ(message, isKelda ? a : b + " ");
        (isKelda ? kelda : user) += 1;
    }
    // The loop accepts any number of well-formed pairs, so lost entries show only in these counts.
    EXPECT_EQ(kelda, 200);
    EXPECT_EQ(user, 200);
}
