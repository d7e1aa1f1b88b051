// A settings folder of its own for each test, under a temporary
// XDG_CONFIG_HOME, with the real Allegro behind config.ini.
#pragma once

#include "child_process.h"
#include "settings/config_file.h"
#include "settings/configuration.h"
#include "settings/log.h"
#include "settings/settings_file.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a save of the default record writes, byte for byte; the end-to-end
// tests compare the launcher's file with the same bytes.
std::string read_defaults_file() {
    std::ifstream in(DEFAULTS_INI, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
const std::string defaults_file = read_defaults_file();

// A save, with the launcher's reason when it fails.
::testing::AssertionResult saved(Configuration &c) {
    Failure failure;
    if (c.write(failure))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not saved: " << failure.why;
}

class SettingsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "config_file_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        home = pattern;
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        al_set_org_name("Tallowick");
        al_set_app_name("Gladmere");
    }
    static void TearDownTestSuite() { fs::remove_all(home); }

    void SetUp() override {
        // The launcher creates the directory before it reads; do the same.
        fs::remove_all(home + "/Tallowick");
        fs::create_directories(dir());
    }
    void TearDown() override { set_log_sink(nullptr); }

    static std::string dir() { return home + "/Tallowick/Gladmere"; }
    static std::string file() { return dir() + "/config.ini"; }

    static void put_file(const std::string &bytes, const std::string &path = file()) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string file_bytes(const std::string &path = file()) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<std::string> dir_entries(const std::string &path = dir()) {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A record read from a file holding text.
    static Configuration read_text(const std::string &text) {
        put_file(text);
        Configuration c;
        EXPECT_TRUE(c.read());
        return c;
    }

    // A hang or a process-wide change in a child cannot reach the other
    // tests; ten seconds is ample for anything done there.
    static int run_in_child(const std::function<void()> &body, unsigned seconds = 10) {
        return run_body_in_child(body, seconds);
    }

    inline static std::string home;
};

} // namespace
