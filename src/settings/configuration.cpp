// The settings record: its defaults, and how it is read from config.ini and
// written back.

#include "settings/configuration.h"

#include "settings/config_file.h"
#include "settings/config_keys.h"
#include "settings/log.h"
#include "settings/save_failure.h"

#include <allegro5/allegro.h>

Configuration cfg;

// version starts at 0 as "no file read yet"; read() and write() set it.
Configuration::Configuration()
    : vsync(true), screen_w(1280), screen_h(720), saved_screen_w(1280), saved_screen_h(720),
      fullscreen(true), force_opengl(false), low_graphics(false), water_shader(true),
      linear_filtering(true), show_fps(false), audio_device(-1), music_volume(1.0f),
      sfx_volume(1.0f), music_off(false), reverb(true), language("English"), joy_stick(-1),
      joy_menu(9), joy_switch(4), joy_ability{3, 2, 1, 0},
      // Allegro's LEFT, RIGHT, UP, DOWN, ESCAPE, LSHIFT, TAB; abilities W, A, D, S.
      key_left(82), key_right(83), key_up(84), key_down(85), key_menu(59), key_run(215),
      key_switch(64), key_ability{23, 1, 4, 19}, important(false), debugmode(false), version(0) {
    pending_default_size = false;
    copy_to_pending();
}

void Configuration::settings_folder_not_made(const Failure &failure) { folder_not_made = failure; }

void Configuration::copy_to_pending() {
    pending_screen_w = screen_w;
    pending_screen_h = screen_h;
    pending_fullscreen = fullscreen;
    pending_force_opengl = force_opengl;
    pending_linear_filtering = linear_filtering;
    pending_reverb = reverb;
}

bool Configuration::read() {
    log_message("Reading configuration file.");
    as_read = take_settings_snapshot(config_file_path());
    if (as_read.status == Status::okay && !read_from(as_read.bytes)) {
        // Its settings never reached the dialog, as with a file that could
        // not be read at all.
        as_read.status = Status::failed;
        as_read.failure = {Failure::reading, std::string(), out_of_memory};
    }
    if (as_read.status != Status::okay) {
        log_message("Could not read configuration file.\n");
        return false;
    }
    return true;
}

bool Configuration::read_from(const std::string &bytes) {
    ALLEGRO_CONFIG *config = parse_settings(bytes);
    if (!config)
        return false;
    read_keys(config, *this);

    // The dialog starts from what was read.
    copy_to_pending();

    al_destroy_config(config);
    log_message("Done.");
    return true;
}

bool Configuration::write(Failure &failure) {
    log_message("Saving configuration file.");
    const std::string path = config_file_path();

    // Someone changed the file while the dialog was open (the player in an
    // editor, another launcher saving, a file removed): the save is the
    // defaults, then what the file holds now, then the dialog's values, as
    // if the launcher had been started just now. A key taken out meanwhile
    // goes back to its default. The size in force stays the one the dialog
    // was preset from.
    const SettingsFileSnapshot now = take_settings_snapshot(path);
    // A file that could not be read at start-up holds settings the dialog
    // never showed, so the dialog's values (the defaults, unless the player
    // changed them) would replace the player's own without a word. It is
    // left alone for the rest of the run, even once it can be read; one
    // removed meanwhile is no longer there to lose.
    const bool unread_at_start = as_read.status == Status::failed && now.status == Status::okay;
    if (!unread_at_start && now.status != Status::failed &&
        (now.status != as_read.status || now.bytes != as_read.bytes)) {
        Configuration current;
        if (now.status == Status::okay && !current.read_from(now.bytes)) {
            // Saving the record as it stands would undo the changes.
            log_message("Unable to save configuration file.");
            failure = {Failure::reading, path, out_of_memory};
            return false;
        }
        current.screen_w = screen_w;
        current.screen_h = screen_h;
        // "Default" keeps the size the settings hold, which is now the
        // file's own (or the default size, the file gone).
        if (!pending_default_size) {
            current.pending_screen_w = pending_screen_w;
            current.pending_screen_h = pending_screen_h;
        }
        current.pending_default_size = pending_default_size;
        current.pending_fullscreen = pending_fullscreen;
        current.pending_force_opengl = pending_force_opengl;
        current.pending_linear_filtering = pending_linear_filtering;
        current.pending_reverb = pending_reverb;
        current.as_read = now;
        current.folder_not_made = folder_not_made;
        *this = current;
    }
    saved_screen_w = pending_screen_w;
    saved_screen_h = pending_screen_h;
    fullscreen = pending_fullscreen;
    force_opengl = pending_force_opengl;
    linear_filtering = pending_linear_filtering;
    version = 2;
    reverb = pending_reverb;

    if (unread_at_start) {
        failure = {Failure::reading, path, unreadable_file_text(as_read.failure, true)};
        return false;
    }
    const bool saved = store(path, now, failure);
    // A later save in this run then tells its own file from someone else's
    // changes.
    if (saved)
        as_read = take_settings_snapshot(path);
    return saved;
}

bool Configuration::store(const std::string &path, const SettingsFileSnapshot &now,
                          Failure &failure) const {
    if (path.empty()) {
        failure = {Failure::entering, path, missing_settings_folder_text(al_is_system_installed())};
        return false;
    }
    // Its settings are unknown to us, so writing ours would lose them.
    if (now.status == Status::failed) {
        failure = {Failure::reading, path, unreadable_file_text(now.failure, false)};
        return false;
    }

    ALLEGRO_CONFIG *config = al_create_config();
    if (!config) {
        log_message("Unable to save configuration file.");
        failure = {Failure::writing, path, out_of_memory};
        return false;
    }

    write_keys(config, *this);
    const bool saved = save_settings(config, path, folder_not_made, failure);
    al_destroy_config(config);
    return saved;
}
