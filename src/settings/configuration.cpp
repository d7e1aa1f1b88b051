#include "settings/configuration.h"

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

void Configuration::copy_to_pending() {
    pending_screen_w = screen_w;
    pending_screen_h = screen_h;
    pending_fullscreen = fullscreen;
    pending_force_opengl = force_opengl;
    pending_linear_filtering = linear_filtering;
    pending_reverb = reverb;
}
