#include "ui/window.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Display.H>

Fl_Double_Window *window = nullptr;
Fl_Group *window_mode_group = nullptr;
Fl_Round_Button *windowed_button = nullptr;
Fl_Round_Button *fullscreen_button = nullptr;
Fl_Check_Button *opengl_button = nullptr;
Fl_Check_Button *linear_filter_button = nullptr;
Fl_Choice *mode_choice = nullptr;
Fl_Check_Button *reverb_button = nullptr;
bool launch_requested = false;

// Pure yellow; the toolkit's FL_YELLOW is a different entry.
static const Fl_Color frame_label_color = 3;

// The frames are text displays without a buffer: they draw only their box
// and label and ignore every event.
static void make_frame(int x, int y, int w, int h, const char *label) {
    Fl_Text_Display *frame = new Fl_Text_Display(x, y, w, h, label);
    frame->box(FL_ENGRAVED_FRAME);
    frame->color(FL_SELECTION_COLOR);
    frame->labelsize(16);
    frame->labelcolor(frame_label_color);
    frame->align(Fl_Align(FL_ALIGN_TOP_LEFT));
}

static Fl_Round_Button *make_radio(int x, int y, int w, int h, const char *label) {
    Fl_Round_Button *b = new Fl_Round_Button(x, y, w, h, label);
    b->type(FL_RADIO_BUTTON);
    b->down_box(FL_DIAMOND_DOWN_BOX);
    return b;
}

static void style_light_button(Fl_Button *b) {
    b->color(FL_BACKGROUND2_COLOR);
    b->selection_color(FL_BLUE);
    b->labelcolor(FL_BACKGROUND2_COLOR);
}

static Fl_Check_Button *make_check(int x, int y, int w, int h, const char *label) {
    Fl_Check_Button *b = new Fl_Check_Button(x, y, w, h, label);
    b->down_box(FL_THIN_DOWN_BOX);
    return b;
}

Fl_Double_Window *make_window() {
    window = new Fl_Double_Window(330, 192, "Gladmere Launcher");
    window->color(FL_INACTIVE_COLOR);

    make_frame(10, 25, 180, 125, "Display");

    window_mode_group = new Fl_Group(10, 25, 105, 40);
    windowed_button = make_radio(20, 35, 90, 15, "Windowed");
    windowed_button->value(1);
    style_light_button(windowed_button);
    fullscreen_button = make_radio(20, 50, 95, 15, "Fullscreen");
    style_light_button(fullscreen_button);
    window_mode_group->end();

    opengl_button = make_check(20, 70, 75, 15, "OpenGL");
    style_light_button(opengl_button);
    linear_filter_button = make_check(20, 90, 100, 15, "Linear Filter");
    style_light_button(linear_filter_button);

    mode_choice = new Fl_Choice(65, 111, 115, 25, "Mode:");
    mode_choice->box(FL_NO_BOX);
    mode_choice->down_box(FL_BORDER_BOX);
    mode_choice->color(FL_BLUE);
    mode_choice->selection_color(FL_BLUE);
    mode_choice->labelcolor(FL_BACKGROUND2_COLOR);

    make_frame(200, 25, 120, 35, "Audio");

    reverb_button = make_check(205, 35, 70, 15, "Reverb");
    reverb_button->value(1);
    style_light_button(reverb_button);

    Fl_Button *play = new Fl_Button(200, 158, 120, 25, "Save and Play!");
    play->color(FL_BLUE);
    play->selection_color(FL_BLUE);
    play->labelsize(16);
    play->labelcolor(FL_BACKGROUND2_COLOR);
    play->callback(save_and_play);

    window->end();
    return window;
}
