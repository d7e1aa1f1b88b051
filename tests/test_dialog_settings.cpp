// The dialog's controls preset from the settings: the "Mode:" choice built
// from the catalogue with the entry of the size held in the settings
// preselected, and the switches. Reading them back is save_and_play's test.

#include "launcher/display_modes.h"
#include "settings/configuration.h"
#include "ui/dialog_settings.h"
#include "ui/window.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Catalogue: 1024x576, 1280x720, 1280x800, 1366x768, 1920x1080.
void build_catalogue() {
    add_seed_display_modes();
    add_reported_display_mode(1366, 768);
    add_reported_display_mode(1280, 800);
}

std::vector<std::string> choice_entries() {
    std::vector<std::string> entries;
    // size() counts the menu's terminating item.
    for (int i = 0; i + 1 < mode_choice->size(); ++i)
        entries.push_back(mode_choice->text(i));
    return entries;
}

// The widgets are process-wide globals: one window for the whole program,
// with the catalogue, the choice and the settings reset for every test.
class DialogSettings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { make_window(); }
    void SetUp() override {
        cfg = Configuration();
        display_modes.clear();
        mode_choice->clear();
    }
};

} // namespace

TEST_F(DialogSettings, ListsDefaultThenEverySizeInOrder) {
    build_catalogue();
    fill_mode_choice();
    EXPECT_EQ(choice_entries(), (std::vector<std::string>{"Default", "1024x576", "1280x720",
                                                          "1280x800", "1366x768", "1920x1080"}));
}

TEST_F(DialogSettings, PreselectsTheStoredSizeOrDefault) {
    struct Case {
        const char *name;
        bool with_catalogue;
        int screen_w, screen_h;
        int expected_item;
    };
    const Case cases[] = {
        {"first size", true, 1024, 576, 1},
        {"the default settings' size", true, 1280, 720, 2},
        {"same width, the taller one", true, 1280, 800, 3},
        {"last size", true, 1920, 1080, 5},
        {"size not offered", true, 1024, 768, 0},
        {"width offered, height not", true, 1280, 1024, 0},
        {"width and height swapped", true, 720, 1280, 0},
        {"empty catalogue", false, 1280, 720, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        display_modes.clear();
        mode_choice->clear();
        if (c.with_catalogue)
            build_catalogue();
        fill_mode_choice();
        cfg.screen_w = c.screen_w;
        cfg.screen_h = c.screen_h;
        preset_controls();
        EXPECT_EQ(mode_choice->value(), c.expected_item);
    }
}

TEST_F(DialogSettings, PresetsFollowTheSettingsForBothValuesOfEachSwitch) {
    Configuration saved = cfg;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "switches on" : "switches off");
        cfg.fullscreen = on;
        cfg.force_opengl = on;
        cfg.linear_filtering = !on; // independent of the others
        cfg.reverb = on;
        preset_controls();
        EXPECT_EQ(windowed_button->value(), on ? 0 : 1);
        EXPECT_EQ(fullscreen_button->value(), on ? 1 : 0);
        EXPECT_EQ(opengl_button->value(), on ? 1 : 0);
        EXPECT_EQ(linear_filter_button->value(), on ? 0 : 1);
        EXPECT_EQ(reverb_button->value(), on ? 1 : 0);
    }
    cfg = saved;
}
