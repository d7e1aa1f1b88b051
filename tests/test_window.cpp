// The dialog as built, before anything from the settings touches it.

// Before the toolkit: its X11 headers define macros that clash with it.
#include <gtest/gtest.h>

#include "ui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Display.H>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Every property the dialog might set, read the same way from any widget.
std::map<std::string, long> properties_of(Fl_Widget *w) {
    // Everything is stored as a long so that two widgets can be compared as whole maps. The casts
    // keep the unsigned values from being a narrowing error inside braces where long is 32 bits.
    // For the tooltip and user data only their presence is recorded, as 0 or 1. Position, size and
    // label are left out, as the table checks those separately.
    std::map<std::string, long> p = {
        {"box", w->box()},
        {"color", static_cast<long>(w->color())},
        {"selection_color", static_cast<long>(w->selection_color())},
        {"labelcolor", static_cast<long>(w->labelcolor())},
        {"labelsize", w->labelsize()},
        {"labelfont", w->labelfont()},
        {"align", static_cast<long>(w->align())},
        {"type", w->type()},
        {"when", w->when()},
        {"tooltip", w->tooltip() != nullptr},
        {"user_data", w->user_data() != nullptr},
    };
    // Check and round buttons derive from Fl_Button, so they get these keys too. For frames and
    // plain groups the cast gives null and the keys stay absent.
    if (auto *b = dynamic_cast<Fl_Button *>(w)) {
        p["down_box"] = b->down_box();
        p["value"] = b->value();
        p["shortcut"] = b->shortcut();
    }
    // Fl_Choice comes through here. With no menu set, the size is 0 and the value is -1, which is
    // what the table expects of the mode list. No FLTK button is also a menu, so the shared keys
    // down_box and value are not written twice.
    if (auto *m = dynamic_cast<Fl_Menu_ *>(w)) {
        p["down_box"] = m->down_box();
        p["items"] = m->size();
        p["value"] = m->value();
    }
    return p;
}

// One row of the table: how to reach a widget, what to compare it with, and the properties in
// which it is meant to differ from a fresh one.
struct Expected {
    const char *what;
    // A function rather than a pointer, so the widget is looked up when the row is checked.
    std::function<Fl_Widget *()> find;
    // A fresh widget of the class the dialog must use; what the dialog does
    // not set must match it.
    std::function<Fl_Widget *()> make_reference;
    // Checked by dynamic_cast, so a class derived from the expected one passes too.
    std::function<bool(Fl_Widget *)> has_class;
    // Null means the widget must have no label at all, as with the mode group.
    const char *label;
    int x, y, w, h;
    // Only the values the dialog sets itself; they replace the reference's values under the same
    // keys.
    std::map<std::string, long> set;
};

template <class T> std::function<bool(Fl_Widget *)> is() {
    return [](Fl_Widget *w) { return dynamic_cast<T *>(w) != nullptr; };
}
// The 10 by 10 size does not matter, because geometry is not among the compared properties. The
// caller owns the new widget.
template <class T> std::function<Fl_Widget *()> fresh() {
    return [] { return static_cast<Fl_Widget *>(new T(0, 0, 10, 10)); };
}

// The window is built once, before the first test of the suite, and shared by all of them, so a
// test must leave it as it found it for the others to hold in any order.
class Window : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        built = make_window();
        // Read straight after building, before anything else can change it. An FLTK group makes
        // itself current when constructed, and until it is ended new widgets are added to it.
        current_after_build = Fl_Group::current();
    }
    static Fl_Double_Window *built;
    static Fl_Group *current_after_build;
};
Fl_Double_Window *Window::built = nullptr;
Fl_Group *Window::current_after_build = nullptr;

// Children are numbered in the order they were added, and the tests rely on these numbers: 0 and 5
// are the frames, 1 the mode group and 7 the play button. FLTK does not check the index.
Fl_Widget *child(int i) { return window->child(i); }

TEST_F(Window, IsBuiltHiddenWithItsHandlesAndNoGroupLeftCurrent) {
    // Stops the test here on null, since the lines below go through the window.
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built, window);
    EXPECT_FALSE(window->shown());
    EXPECT_EQ(current_after_build, nullptr);
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_STREQ(window->label(), "Gladmere Launcher");
    EXPECT_EQ(window->w(), 330);
    EXPECT_EQ(window->h(), 192);
    EXPECT_EQ(window->color(), FL_INACTIVE_COLOR);
    EXPECT_EQ(window->resizable(), nullptr);
    // The class the desktop entry's StartupWMClass names.
    EXPECT_STREQ(window->xclass(), "gladmere-launcher");
    EXPECT_FALSE(launch_requested);

    // The radio partners share a group with nothing else, so clicking one
    // clears only the other.
    ASSERT_EQ(window->children(), 8);
    // The count just asserted makes indexes 0 to 7 valid. These checks tie each global handle to
    // its place in the window, so a handle pointing at the wrong widget is caught.
    EXPECT_EQ(child(1), window_mode_group);
    ASSERT_EQ(window_mode_group->children(), 2);
    EXPECT_EQ(window_mode_group->child(0), windowed_button);
    EXPECT_EQ(window_mode_group->child(1), fullscreen_button);
    EXPECT_EQ(child(2), opengl_button);
    EXPECT_EQ(child(3), linear_filter_button);
    EXPECT_EQ(child(4), mode_choice);
    EXPECT_EQ(child(6), reverb_button);
}

TEST_F(Window, EveryWidgetHasItsClassGeometryAndLook) {
    const long blue = FL_BLUE, light = FL_BACKGROUND2_COLOR;
    const std::map<std::string, long> light_button = {
        {"color", light}, {"selection_color", blue}, {"labelcolor", light}};
    // Insert keeps a key that is already there, so the base would win over a repeated key. The
    // rows add only new ones: type, down_box and value to the three colours of light_button.
    auto with = [](std::map<std::string, long> base, std::map<std::string, long> more) {
        base.insert(more.begin(), more.end());
        return base;
    };
    const std::map<std::string, long> frame = {{"box", FL_ENGRAVED_FRAME},
                                               {"color", FL_SELECTION_COLOR},
                                               {"labelsize", 16},
                                               {"labelcolor", 3},
                                               {"align", FL_ALIGN_TOP_LEFT}};
    const Expected table[] = {
        {"Display frame", [] { return child(0); }, fresh<Fl_Text_Display>(), is<Fl_Text_Display>(),
         "Display", 10, 25, 180, 125, frame},
        {"mode group",
         [] { return child(1); },
         fresh<Fl_Group>(),
         is<Fl_Group>(),
         nullptr,
         10,
         25,
         105,
         40,
         {}},
        {"Windowed", [] { return window_mode_group->child(0); }, fresh<Fl_Round_Button>(),
         is<Fl_Round_Button>(), "Windowed", 20, 35, 90, 15,
         with(light_button,
              {{"type", FL_RADIO_BUTTON}, {"down_box", FL_DIAMOND_DOWN_BOX}, {"value", 1}})},
        {"Fullscreen", [] { return window_mode_group->child(1); }, fresh<Fl_Round_Button>(),
         is<Fl_Round_Button>(), "Fullscreen", 20, 50, 95, 15,
         with(light_button,
              {{"type", FL_RADIO_BUTTON}, {"down_box", FL_DIAMOND_DOWN_BOX}, {"value", 0}})},
        {"OpenGL", [] { return child(2); }, fresh<Fl_Check_Button>(), is<Fl_Check_Button>(),
         "OpenGL", 20, 70, 75, 15,
         with(light_button, {{"down_box", FL_THIN_DOWN_BOX}, {"value", 0}})},
        {"Linear Filter", [] { return child(3); }, fresh<Fl_Check_Button>(), is<Fl_Check_Button>(),
         "Linear Filter", 20, 90, 100, 15,
         with(light_button, {{"down_box", FL_THIN_DOWN_BOX}, {"value", 0}})},
        {"Mode",
         [] { return child(4); },
         fresh<Fl_Choice>(),
         is<Fl_Choice>(),
         "Mode:",
         65,
         111,
         115,
         25,
         {{"box", FL_NO_BOX},
          {"down_box", FL_BORDER_BOX},
          {"color", blue},
          {"selection_color", blue},
          {"labelcolor", light},
          {"items", 0},
          {"value", -1}}},
        {"Audio frame", [] { return child(5); }, fresh<Fl_Text_Display>(), is<Fl_Text_Display>(),
         "Audio", 200, 25, 120, 35, frame},
        {"Reverb", [] { return child(6); }, fresh<Fl_Check_Button>(), is<Fl_Check_Button>(),
         "Reverb", 205, 35, 70, 15,
         with(light_button, {{"down_box", FL_THIN_DOWN_BOX}, {"value", 1}})},
        {"Save and Play!",
         [] { return child(7); },
         fresh<Fl_Button>(),
         is<Fl_Button>(),
         "Save and Play!",
         200,
         158,
         120,
         25,
         {{"color", blue}, {"selection_color", blue}, {"labelsize", 16}, {"labelcolor", light}}},
    };

    for (const Expected &e : table) {
        SCOPED_TRACE(e.what);
        Fl_Widget *w = e.find();
        // Ends the whole test on null, as everything after it uses the widget.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(e.has_class(w));
        // A null label must be told apart from an empty one, so it gets a check of its own.
        if (e.label)
            EXPECT_STREQ(w->label(), e.label);
        else
            EXPECT_EQ(w->label(), nullptr);
        EXPECT_EQ(w->x(), e.x);
        EXPECT_EQ(w->y(), e.y);
        EXPECT_EQ(w->w(), e.w);
        EXPECT_EQ(w->h(), e.h);

        // FLTK adds a new widget to the current group. With none current, the reference has no
        // parent and the unique_ptr is its only owner. A fresh Fl_Group also makes itself current,
        // so the saved value has to be put back after construction.
        Fl_Group *saved = Fl_Group::current();
        Fl_Group::current(nullptr);
        std::unique_ptr<Fl_Widget> reference(e.make_reference());
        Fl_Group::current(saved);
        // Starts from the defaults of the installed FLTK and overlays the row's values. For
        // Reverb, a fresh check button has value 0 and the row makes it 1. Anything the dialog
        // sets without the row saying so, such as a tooltip, shows up as a difference.
        std::map<std::string, long> expected = properties_of(reference.get());
        for (const auto &kv : e.set)
            expected[kv.first] = kv.second;
        EXPECT_EQ(properties_of(w), expected);
    }
}

TEST_F(Window, OnlyTheButtonActsAndItRunsTheSaveAndPlayAction) {
    Fl_Widget *play = child(7);
    // The callback is not among the compared properties, so it is checked here. The cast gives the
    // function the same pointer type that callback() returns.
    EXPECT_EQ(play->callback(), static_cast<Fl_Callback *>(save_and_play));
    EXPECT_EQ(play->when(), FL_WHEN_RELEASE);
    // The frames draw only an outline: no text buffer is ever attached.
    EXPECT_EQ(static_cast<Fl_Text_Display *>(child(0))->buffer(), nullptr);
    // Child 5 is the Audio frame. The static_cast relies on both frames being text displays, which
    // the table test checks.
    EXPECT_EQ(static_cast<Fl_Text_Display *>(child(5))->buffer(), nullptr);
}

} // namespace
