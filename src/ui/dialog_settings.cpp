#include "ui/dialog_settings.h"

#include "launcher/display_modes.h"
#include "settings/configuration.h"
#include "ui/window.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Round_Button.H>

#include <cstddef>
#include <cstdio>
#include <utility>

// The one rule between the choice and the catalogue: entry 0 is "Default",
// entry k is display_modes[k - 1]. Sizes the catalogue does not hold, and
// entries that stand for none (0, -1 for no selection), map to nothing.
static int entry_for_size(int width, int height) {
    for (std::size_t i = 0; i < display_modes.size(); ++i)
        if (display_modes[i].first == width && display_modes[i].second == height)
            return static_cast<int>(i) + 1;
    return 0;
}

static const std::pair<int, int> *size_for_entry(int entry) {
    if (entry <= 0 || static_cast<std::size_t>(entry) > display_modes.size())
        return nullptr;
    return &display_modes[static_cast<std::size_t>(entry) - 1];
}

void fill_mode_choice() {
    char mode_label[100];
    mode_choice->add("Default");
    for (const auto &mode : display_modes) {
        std::snprintf(mode_label, sizeof mode_label, "%dx%d", mode.first, mode.second);
        mode_choice->add(mode_label);
    }
}

void preset_controls() {
    windowed_button->value(cfg.fullscreen ? 0 : 1);
    fullscreen_button->value(cfg.fullscreen);
    opengl_button->value(cfg.force_opengl);
    linear_filter_button->value(cfg.linear_filtering);
    mode_choice->value(entry_for_size(cfg.screen_w, cfg.screen_h));
    reverb_button->value(cfg.reverb);
}

void read_controls() {
    // "Windowed" shares a radio group with "Fullscreen", so the latter alone
    // says which one the player picked.
    cfg.pending_fullscreen = fullscreen_button->value() != 0;
    cfg.pending_force_opengl = opengl_button->value() != 0;
    cfg.pending_linear_filtering = linear_filter_button->value() != 0;
    const std::pair<int, int> *size = size_for_entry(mode_choice->value());
    cfg.pending_default_size = size == nullptr;
    if (size) {
        cfg.pending_screen_w = size->first;
        cfg.pending_screen_h = size->second;
    }
    cfg.pending_reverb = reverb_button->value() != 0;
}
