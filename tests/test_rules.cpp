// The launcher's small rules as plain functions: numbers, encodings, the
// new file's name, and what the "Game not started" box says.

#include "launcher/game_start.h"
#include "platform/files_common.h"
#include "platform/process.h"
#include "settings/encodings.h"
#include "settings/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Numbers, DecimalNumbersReadAsTheGamesRuntimeReadsThem) {
    const struct {
        std::string text;
        double value;
    } rows[] = {
        {"0.5", 0.5},
        {"  \t-2.5d1", -25.0},
        {"+1E2x", 100.0},
        {".25", 0.25},
        {"3.", 3.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"", 0.0},
        {"-", 0.0},
        // What newer runtimes read and the game's does not.
        {"nan", 0.0},
        {"-inf", 0.0},
        {"0x1p3", 0.0},
        {"1,5", 1.0},
        // Beyond a double's range: the nearest limit, never infinity.
        {"1e400", DBL_MAX},
        {"-1e99999999999", -DBL_MAX},
        {"1e-400", 0.0},
        // Far past any double, however it is written.
        {"0." + std::string(400, '0') + "1", 0.0},
        {"1" + std::string(400, '0') + "e-395", 1e5},
    };
    for (const auto &row : rows)
        EXPECT_EQ(decimal_number(row.text.c_str()), row.value) << '"' << row.text << '"';
    // Zeros keep their sign.
    EXPECT_TRUE(std::signbit(decimal_number("-0.0")));
    EXPECT_EQ(to_float("1e39"), FLT_MAX);
    EXPECT_EQ(to_float("-1e39"), -FLT_MAX);
    EXPECT_EQ(to_int("99999999999"), INT_MAX);
    EXPECT_EQ(to_int("-99999999999"), INT_MIN);
}

TEST(Encodings, EveryEditorsEncodingBecomesUtf8) {
    using namespace std::string_literals;
    const struct {
        const char *what;
        std::string bytes;
        std::string text;
    } rows[] = {
        {"UTF-8", "[gfx]\n\xC3\xA9", "[gfx]\n\xC3\xA9"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[gfx]", "[gfx]"},
        {"UTF-16 LE with a mark", "\xFF\xFE[\0g\0\n\0\xE9\0"s, "[g\n\xC3\xA9"},
        {"UTF-16 BE with a mark", "\xFE\xFF\0[\0g\0\n"s, "[g\n"},
        {"UTF-16 LE without a mark", "[\0g\0\n\0"s, "[g\n"},
        {"UTF-16 BE without a mark", "\0[\0g\0\n"s, "[g\n"},
        {"UTF-16 surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", "\xFF\xFE\x3D\xD8x\0"s, "\xEF\xBF\xBDx"},
        {"UTF-16 odd last byte", "\xFF\xFEx\0y"s, "x\xEF\xBF\xBD"},
        {"UTF-32 LE", "\xFF\xFE\0\0x\0\0\0"s, "x"},
        {"UTF-32 BE beyond Unicode", "\0\0\xFE\xFF\0\x11\0\0"s, "\xEF\xBF\xBD"},
        // One stray NUL is no UTF-16.
        {"a stray NUL", "[gfx\0]\n"s, "[gfx\0]\n"s},
    };
    for (const auto &row : rows)
        EXPECT_EQ(as_utf8(row.bytes), row.text) << row.what;
}

TEST(TemporaryNames, EachSaveGetsANameOfItsOwnThatTidyingRecognises) {
    std::set<std::string> names;
    const std::regex form(R"(config\.ini\.[0-9a-f]+\.[0-9a-f]+\.[0-9a-f]+\.tmp)");
    for (int i = 0; i < 100; ++i) {
        const std::string name = temporary_name_for("config.ini");
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u);
}

// The box's words for a game that could not be started, in a working folder
// of the test's own (the launcher's folder is the test program's, apart
// from it).
class GameNotStarted : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "game-not-started-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        here = pattern;
        old = fs::current_path();
        fs::current_path(here);
        beside = platform_launcher_folder();
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(here);
    }
    fs::path here, old;
    std::string beside;
};

TEST_F(GameNotStarted, TheBoxSaysWhatWasLookedForWhereAndWhatToDo) {
    const std::string started_from =
        "the folder the launcher was started from (" + here.string() + ")";
    const std::string apart = " Nor is GladmereDemo.exe beside the launcher (" + beside + ").";
    const std::string advice = "\n\nStart the launcher from the game's folder.";
    EXPECT_EQ(game_not_started_text("GladmereDemo.exe",
                                    {Failure::finding, "", "it is neither beside the launcher"}),
              "Neither Gladmere.exe nor GladmereDemo.exe is in " + started_from + "." + apart +
                  advice);
    EXPECT_EQ(game_not_started_text("GladmereDemo.exe",
                                    {Failure::starting, "", "it is not a program (x)"}),
              "GladmereDemo.exe could not be started: it is not a program (x).");

    // The full game's name taken by a link that leads nowhere: that is what
    // the player needs to know.
    fs::create_symlink("/nonexistent/Gladmere.exe", here / "Gladmere.exe");
    EXPECT_EQ(game_not_started_text("GladmereDemo.exe", {Failure::finding, "", "not found"}),
              "GladmereDemo.exe is not in " + started_from +
                  ", and Gladmere.exe there is a link to /nonexistent/Gladmere.exe, which does "
                  "not exist." +
                  apart + advice);
}
