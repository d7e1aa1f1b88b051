// The game's settings while the launcher runs: one record, the global cfg.
#pragma once

#include "settings/settings_file.h"

#include <string>

class Configuration {
  public:
    Configuration();

    // Fills the record from config.ini; false when the file cannot be read,
    // in which case the record is left as it was.
    bool read();
    // Commits the dialog's pending values and rewrites config.ini in full.
    // When config.ini has changed since it was read (or was removed), the
    // record is made anew from the defaults and what the file holds now,
    // and only the dialog's values are put over it. False when the file was
    // not written, with failure's why the player's sentence and its what
    // the file's path (empty when no settings folder is known); a file that
    // is there but cannot be read, or could not be when read() looked, is
    // never replaced.
    bool write(Failure &failure);
    // Start-up could not make the settings folder: a save that finds it
    // still missing names this as the cause.
    void settings_folder_not_made(const Failure &failure);

    // Members in the order of the record. Most are carried in config.ini by
    // a key of the same name (an array by one per element, key_ability0 and
    // on). The keys screen_w and screen_h fill both the size in force and
    // the saved_ one, and write() stores the saved_ one under them; the
    // pending_ members are never in the file. config_keys.cpp has the keys.
    bool vsync;
    int screen_w; // the size in force: preselects the dialog's mode
    int screen_h;
    int saved_screen_w; // the size that write() stores
    int saved_screen_h;
    bool fullscreen;
    bool force_opengl;
    bool low_graphics;
    bool water_shader;
    bool linear_filtering;
    bool show_fps;
    // What the player picked in the dialog and write() has not committed yet.
    int pending_screen_w;
    int pending_screen_h;
    // "Default" picked. The pending size is then the one read at start-up,
    // and a save that finds the file changed stores the file's size instead.
    bool pending_default_size;
    bool pending_fullscreen;
    bool pending_force_opengl;
    bool pending_linear_filtering;
    int audio_device;
    float music_volume;
    float sfx_volume;
    bool music_off;
    bool reverb;
    bool pending_reverb;
    std::string language;
    int joy_stick;
    int joy_menu;
    int joy_switch;
    int joy_ability[4];
    // Allegro key codes.
    int key_left;
    int key_right;
    int key_up;
    int key_down;
    int key_menu;
    int key_run;
    int key_switch;
    int key_ability[4];
    bool important;
    bool debugmode;
    int version; // of the file last read; write() stores 2

  private:
    // config.ini as read() found it, to tell at the save whether anyone
    // changed it meanwhile; unreadable too when its bytes gave no record.
    SettingsFileSnapshot as_read;
    // Why start-up could not make the settings folder, if it could not.
    Failure folder_not_made;

    // Sets each of the dialog's values to the one in force.
    void copy_to_pending();
    // Fills the record from the bytes of a settings file.
    bool read_from(const std::string &bytes);
    // Writes the committed record to path, which held now.
    bool store(const std::string &path, const SettingsFileSnapshot &now, Failure &failure) const;
};

extern Configuration cfg;
