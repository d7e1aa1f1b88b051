// The "Save and Play!" button, run in process on real widgets.

#include "launcher/display_modes.h"
#include "launcher/startup.h"
#include "settings/configuration.h"
#include "ui/dialog_settings.h"
#include "ui/window.h"

#include <allegro5/allegro.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

Fl_Widget *find_play_button() {
    for (int i = 0; i < window->children(); ++i) {
        Fl_Widget *child = window->child(i);
        if (child->label() && std::strcmp(child->label(), "Save and Play!") == 0)
            return child;
    }
    return nullptr;
}

void press_save_and_play() {
    Fl_Widget *button = find_play_button();
    ASSERT_NE(button, nullptr);
    button->do_callback();
}

// The lines of the config.ini the action wrote under XDG_CONFIG_HOME.
std::string written_file() {
    std::ifstream in(fs::path(std::getenv("XDG_CONFIG_HOME")) / "Tallowick" / "Gladmere" /
                     "config.ini");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool has_line(const std::string &text, const std::string &line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

const char *boolean(bool b) { return b ? "true" : "false"; }

void set_controls(bool fullscreen, bool opengl, bool linear_filter, bool reverb) {
    windowed_button->value(!fullscreen);
    fullscreen_button->value(fullscreen);
    opengl_button->value(opengl);
    linear_filter_button->value(linear_filter);
    reverb_button->value(reverb);
}

// The action writes config.ini. Allegro is started with its settings
// directory under a scratch folder, so a run never touches the player's own
// settings; XDG_CONFIG_HOME is read each time the path is asked for.
class SaveAndPlay : public ::testing::Test {
  protected:
    static inline fs::path scratch;

    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "save-and-play-XXXXXX").string();
        scratch = mkdtemp(pattern.data());
        use_settings_home(scratch / "config");
        al_install_system(ALLEGRO_VERSION_INT, atexit);
        al_set_org_name("Tallowick");
        al_set_app_name("Gladmere");
        Failure not_made;
        if (!prepare_settings_directory(not_made))
            cfg.settings_folder_not_made(not_made);
        make_window();
    }
    static void TearDownTestSuite() { fs::remove_all(scratch); }

    static void use_settings_home(const fs::path &home) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }

    // The state main() leaves before the event loop, with the catalogue
    // 1024x576, 1280x720, 1280x800, 1366x768, 1920x1080.
    void SetUp() override {
        use_settings_home(scratch / "config");
        cfg = Configuration();
        launch_requested = false;
        display_modes.clear();
        mode_choice->clear();
        add_seed_display_modes();
        add_reported_display_mode(1280, 800);
        add_reported_display_mode(1366, 768);
        fill_mode_choice();
        preset_controls();
        window->show();
    }
};

} // namespace

TEST_F(SaveAndPlay, CopiesTheControlsIntoThePendingSettings) {
    struct Case {
        const char *name;
        bool fullscreen, opengl, linear_filter, reverb;
        int item;
        int screen_w, screen_h;
    };
    // Before each press the pending size is one the catalogue does not offer
    // and every pending switch is the opposite of what the controls say, so
    // nothing passes by being left alone.
    const Case cases[] = {
        {"all on, a middle size", true, true, true, true, 4, 1366, 768},
        {"all off, first size", false, false, false, false, 1, 1024, 576},
        {"OpenGL alone, last size", true, true, false, false, 5, 1920, 1080},
        {"filter and reverb, the taller of one width", false, false, true, true, 3, 1280, 800},
        {"reverb alone, Default keeps the size", true, false, false, true, 0, 1024, 768},
        {"no entry selected keeps the size", false, true, true, false, -1, 1024, 768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        launch_requested = false;
        window->show();
        set_controls(c.fullscreen, c.opengl, c.linear_filter, c.reverb);
        mode_choice->value(c.item);
        ASSERT_EQ(mode_choice->value(), c.item);
        cfg.pending_screen_w = 1024;
        cfg.pending_screen_h = 768;
        cfg.pending_fullscreen = !c.fullscreen;
        cfg.pending_force_opengl = !c.opengl;
        cfg.pending_linear_filtering = !c.linear_filter;
        cfg.pending_reverb = !c.reverb;

        press_save_and_play();

        EXPECT_EQ(cfg.pending_fullscreen, c.fullscreen);
        EXPECT_EQ(cfg.pending_force_opengl, c.opengl);
        EXPECT_EQ(cfg.pending_linear_filtering, c.linear_filter);
        EXPECT_EQ(cfg.pending_reverb, c.reverb);
        EXPECT_EQ(cfg.pending_screen_w, c.screen_w);
        EXPECT_EQ(cfg.pending_screen_h, c.screen_h);
        EXPECT_TRUE(launch_requested);
        EXPECT_FALSE(window->shown());

        // Committed and stored; the size in force stays the start-up one.
        EXPECT_EQ(cfg.saved_screen_w, c.screen_w);
        EXPECT_EQ(cfg.saved_screen_h, c.screen_h);
        EXPECT_EQ(cfg.screen_w, 1280);
        EXPECT_EQ(cfg.screen_h, 720);
        EXPECT_EQ(cfg.fullscreen, c.fullscreen);
        EXPECT_EQ(cfg.force_opengl, c.opengl);
        EXPECT_EQ(cfg.linear_filtering, c.linear_filter);
        EXPECT_EQ(cfg.reverb, c.reverb);
        const std::string file = written_file();
        EXPECT_TRUE(has_line(file, "screen_w=" + std::to_string(c.screen_w))) << file;
        EXPECT_TRUE(has_line(file, "screen_h=" + std::to_string(c.screen_h))) << file;
        EXPECT_TRUE(has_line(file, std::string("fullscreen=") + boolean(c.fullscreen))) << file;
        EXPECT_TRUE(has_line(file, std::string("force_opengl=") + boolean(c.opengl))) << file;
        EXPECT_TRUE(has_line(file, std::string("linear_filtering=") + boolean(c.linear_filter)))
            << file;
        EXPECT_TRUE(has_line(file, std::string("reverb=") + boolean(c.reverb))) << file;
    }
}

// Pressing the button without touching the choice saves the size the
// settings started with, whether or not the catalogue offers it.
TEST_F(SaveAndPlay, UntouchedChoiceKeepsTheStartupSize) {
    struct Case {
        const char *name;
        int screen_w, screen_h;
        int preselected;
    };
    const Case cases[] = {
        {"no settings file: 1280x720", 1280, 720, 2},
        {"a stored size not offered", 1024, 768, 0},
    };
    const fs::path file =
        fs::path(std::getenv("XDG_CONFIG_HOME")) / "Tallowick" / "Gladmere" / "config.ini";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.preselected == 0)
            std::ofstream(file) << "[gfx]\nscreen_w=" << c.screen_w << "\nscreen_h=" << c.screen_h
                                << "\n";
        cfg = Configuration();
        cfg.read();
        preset_controls();
        ASSERT_EQ(mode_choice->value(), c.preselected);
        window->show();

        press_save_and_play();

        EXPECT_EQ(cfg.pending_screen_w, c.screen_w);
        EXPECT_EQ(cfg.pending_screen_h, c.screen_h);
        EXPECT_TRUE(launch_requested);
        const std::string file = written_file();
        EXPECT_TRUE(has_line(file, "screen_w=" + std::to_string(c.screen_w))) << file;
        EXPECT_TRUE(has_line(file, "screen_h=" + std::to_string(c.screen_h))) << file;
    }
}

// The title and text of the first other window that the toolkit shows, which
// is then closed as the player would with its OK button.
std::string box_title, box_text;

void close_box_when_shown(void *) {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (w == window || !w->shown())
            continue;
        box_title = w->label() ? w->label() : "";
        for (int i = 0; i < w->children(); ++i) {
            const char *label = w->child(i)->label();
            if (label && std::strlen(label) > box_text.size())
                box_text = label;
            if (label && std::strcmp(label, "OK") == 0 && w->child(i)->visible())
                w->child(i)->do_callback();
        }
        return;
    }
    Fl::repeat_timeout(0.05, close_box_when_shown);
}

// The box's text with its long lines joined again: a single line end is the
// box's own wrapping, a blank line separates paragraphs.
std::string unwrapped(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lone_break = text[i] == '\n' && (i == 0 || text[i - 1] != '\n') &&
                                (i + 1 == text.size() || text[i + 1] != '\n');
        out += lone_break ? ' ' : text[i];
    }
    return out;
}

TEST_F(SaveAndPlay, SaysWhySettingsWereNotSavedAndLaunchesAllTheSame) {
    // A regular file where the settings directory's ancestor should be:
    // nothing can be created beneath it, whoever runs the test.
    const fs::path blocker = scratch / "not-a-directory";
    std::ofstream(blocker) << "x";
    use_settings_home(blocker);
    set_controls(false, true, false, false);

    box_title.clear();
    box_text.clear();
    Fl::add_timeout(0.0, close_box_when_shown);
    press_save_and_play();
    Fl::remove_timeout(close_box_when_shown);

    EXPECT_EQ(box_title, "Settings not saved");
    EXPECT_EQ(unwrapped(box_text),
              "Your choices could not be saved: the settings folder could not be "
              "written to (a file stands where a folder should be).\n\nSettings file: " +
                  (blocker / "Tallowick" / "Gladmere" / "config.ini").string() +
                  "\n\nThe game starts with the settings it had before.");
    EXPECT_TRUE(launch_requested);
    EXPECT_FALSE(window->shown());
    // The choices are committed in memory all the same.
    EXPECT_FALSE(cfg.fullscreen);
    EXPECT_TRUE(cfg.force_opengl);
}

static void press_from_event_loop(void *) { press_save_and_play(); }

static void give_up_waiting(void *) {
    ADD_FAILURE() << "the window was still shown after 10 s";
    window->hide();
}

// Hiding the only window is what ends the event loop, and main() takes the
// loop's status of 0 as its exit status.
TEST_F(SaveAndPlay, EndsTheEventLoop) {
    Fl::add_timeout(0.0, press_from_event_loop);
    // Should the action leave the window shown, close it so the test ends.
    Fl::add_timeout(10.0, give_up_waiting);

    EXPECT_EQ(Fl::run(), 0);
    EXPECT_TRUE(launch_requested);
    Fl::remove_timeout(give_up_waiting);
}
