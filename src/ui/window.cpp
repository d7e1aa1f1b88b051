#include "ui/window.h"

#include "platform/toolkit.h"
#include "ui/keyboard_owner.h"
#include "ui/mode_list.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>

#include <algorithm>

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

static Fl_Button *play_button = nullptr;

// True from the first key the player presses in the dialog until the next
// mouse click: only then is the focus marked, so the dialog looks the same
// as ever to a player who uses the mouse.
static bool keyboard_in_use = false;

// The toolkit's own focus mark is a dotted line in black (or, on blue, in
// white), which cannot be seen on the dark grey, and not at all on the
// "Mode:" choice. This one is drawn over it in the frame labels' yellow,
// two pixels wide: along the widget's edge, where the toolkit draws its own,
// and one pixel outside.
// Where the dialog was when it closed; a box shown after it goes there.
static bool dialog_was_shown = false;
static int closed_x, closed_y, closed_w, closed_h;

class Dialog_Window : public Fl_Double_Window {
  public:
    Dialog_Window(int w, int h, const char *label) : Fl_Double_Window(w, h, label) {}

    void hide() override {
        if (shown()) {
            dialog_was_shown = true;
            closed_x = x();
            closed_y = y();
            closed_w = w();
            closed_h = h();
        }
        Fl_Double_Window::hide();
    }

  protected:
    void draw() override {
        Fl_Double_Window::draw();
        Fl_Widget *focus = Fl::focus();
        if (!keyboard_in_use || !focus || focus == this || !contains(focus))
            return;
        // A switch's label may run past the widget's right edge; the mark
        // takes it in. The label starts after the indicator, a square of the
        // label size, and two pixels either side of it.
        int w = focus->w();
        if (dynamic_cast<Fl_Light_Button *>(focus)) {
            int label_w = 0, label_h = 0;
            focus->measure_label(label_w, label_h);
            w = std::max(w, focus->labelsize() + 4 + label_w + 2);
        }
        fl_color(frame_label_color);
        fl_rect(focus->x(), focus->y(), w, focus->h());
        fl_rect(focus->x() - 1, focus->y() - 1, w + 2, focus->h() + 2);
    }
};

// The "Mode:" choice opens its list under its field (see mode_list.cpp),
// by a click or with Space as the toolkit's own does.
class Mode_Choice : public Fl_Choice {
  public:
    Mode_Choice(int x, int y, int w, int h, const char *label) : Fl_Choice(x, y, w, h, label) {}

  protected:
    int handle(int event) override {
        const bool space = event == FL_KEYBOARD && Fl::event_key() == ' ' &&
                           !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
        if ((event == FL_PUSH || space) && active_r() && size() > 1) {
            if (Fl::visible_focus())
                Fl::focus(this);
            open_mode_list(this);
            return 1;
        }
        return Fl_Choice::handle(event);
    }
};

// The dialog's own events, once the keyboard's owner (keyboard_owner.cpp)
// has let them through: the toolkit's handling, and the focus mark shown
// from the first key to the next click.
static int dialog_event(int event, Fl_Window *target) {
    Fl_Widget *focus_before = Fl::focus();
    const bool marked_before = keyboard_in_use;
    const int handled = Fl::handle_(event, target);
    if (event == FL_KEYBOARD)
        keyboard_in_use = true;
    else if (event == FL_PUSH)
        keyboard_in_use = false;
    // The whole dialog, so that no mark is left behind where it was.
    if (keyboard_in_use != marked_before || (keyboard_in_use && Fl::focus() != focus_before))
        window->redraw();
    return handled;
}

static void press_save_and_play() { play_button->do_callback(); }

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
    window = new Dialog_Window(330, 192, "Gladmere Launcher");
    window->color(FL_INACTIVE_COLOR);
    // The class a desktop matches to the launcher's menu entry
    // (StartupWMClass); the toolkit's own would be "FLTK".
    window->xclass("gladmere-launcher");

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

    mode_choice = new Mode_Choice(65, 111, 115, 25, "Mode:");
    mode_choice->box(FL_NO_BOX);
    mode_choice->down_box(FL_BORDER_BOX);
    mode_choice->color(FL_BLUE);
    mode_choice->selection_color(FL_BLUE);
    mode_choice->labelcolor(FL_BACKGROUND2_COLOR);

    make_frame(200, 25, 120, 35, "Audio");

    reverb_button = make_check(205, 35, 70, 15, "Reverb");
    reverb_button->value(1);
    style_light_button(reverb_button);

    play_button = new Fl_Button(200, 158, 120, 25, "Save and Play!");
    play_button->color(FL_BLUE);
    play_button->selection_color(FL_BLUE);
    play_button->labelsize(16);
    play_button->labelcolor(FL_BACKGROUND2_COLOR);
    play_button->callback(save_and_play);

    window->end();
    own_keyboard(window, dialog_event, press_save_and_play);
    return window;
}

void place_dialog() {
    // Window managers put a window anywhere from the top left corner to the
    // middle, on the monitor of the pointer or of the active window; the
    // game it starts takes the main monitor, and so does the dialog.
    int main_x, main_y;
    platform_main_monitor_point(main_x, main_y);
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h, Fl::screen_num(main_x, main_y));
    window->position(x + (w - window->w()) / 2, y + (h - window->h()) / 2);
}

bool dialog_place(int &x, int &y, int &w, int &h) {
    if (window && window->shown()) {
        x = window->x();
        y = window->y();
        w = window->w();
        h = window->h();
        return true;
    }
    x = closed_x;
    y = closed_y;
    w = closed_w;
    h = closed_h;
    return dialog_was_shown;
}
