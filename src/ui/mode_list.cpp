#include "ui/mode_list.h"

#include "ui/keyboard_owner.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

// The toolkit's own list opens on the monitor under the mouse pointer,
// wherever that is (on another monitor, or parked by a game controller),
// and moves so that the current entry lies over the field: near the top of
// a monitor its first entries start above the screen, where only the
// pointer can bring them back. This one lies under its field, where the
// player is looking, and stays on the field's monitor.

namespace {

class Mode_List : public Fl_Hold_Browser {
  public:
    Mode_List(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {}

    bool picked = false;

    // The height of every entry together, inside the box.
    int entries_height() const { return full_height(); }

  protected:
    int handle(int event) override {
        if (event == FL_KEYBOARD && !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
            switch (Fl::event_key()) {
            case FL_Enter:
            case FL_KP_Enter:
            case ' ':
                pick();
                return 1;
            case FL_Escape:
                window()->hide();
                return 1;
            case FL_Home:
                go_to(1);
                return 1;
            case FL_End:
                go_to(size());
                return 1;
            case FL_Page_Up:
                go_to(value() - page());
                return 1;
            case FL_Page_Down:
                go_to(value() + page());
                return 1;
            }
        }
        // The scroll bar as the toolkit's: a press on it, and the drag
        // that follows, only scroll.
        if (event == FL_PUSH)
            on_scrollbar = on_the_scrollbar();
        if (on_scrollbar || event == FL_MOUSEWHEEL) {
            if (event == FL_RELEASE)
                on_scrollbar = false;
            return scrollbar.visible() ? scrollbar.handle(event) : 1;
        }
        // As in the toolkit's menus: the entry under the pointer is the
        // highlighted one, and a release over an entry picks it, whether
        // the press began there or on the field that opened the list (a
        // press, a drag to the entry, and a release).
        switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_MOVE:
            highlight_under_pointer();
            return 1;
        case FL_RELEASE:
            if (highlight_under_pointer())
                pick();
            return 1;
        default:
            return Fl_Hold_Browser::handle(event);
        }
    }

  private:
    bool on_scrollbar = false;

    bool on_the_scrollbar() const { return scrollbar.visible() && Fl::event_inside(&scrollbar); }

    // The entry under the pointer becomes the highlighted one; false when
    // the pointer is over none.
    bool highlight_under_pointer() {
        if (!Fl::event_inside(this) || on_the_scrollbar())
            return false;
        void *item = find_item(Fl::event_y());
        if (!item)
            return false;
        const int line = lineno(item);
        if (line != value())
            value(line);
        return true;
    }

    void pick() {
        picked = value() > 0;
        window()->hide();
    }

    // The entries one screenful of the list holds, less one to keep in view.
    int page() const {
        const int line = size() > 0 ? std::max(full_height() / size(), 1) : 1;
        return std::max((h() - Fl::box_dh(box())) / line - 1, 1);
    }

    void go_to(int line) {
        line = std::max(1, std::min(line, size()));
        value(line);
        make_visible(line);
    }
};

// Borderless, and closed by a click anywhere outside it, as a menu is.
// While it is open the pointer's events all come here (the toolkit's
// grab), wherever the pointer is, and go to the list.
class Mode_List_Window : public Fl_Menu_Window {
  public:
    Mode_List_Window(int x, int y, int w, int h) : Fl_Menu_Window(x, y, w, h) {}

  protected:
    int handle(int event) override {
        if (event == FL_PUSH && !Fl::event_inside(0, 0, w(), h())) {
            hide();
            return 1;
        }
        switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_MOVE:
        case FL_RELEASE:
        case FL_MOUSEWHEEL:
            return children() > 0 ? child(0)->handle(event) : 0;
        default:
            return Fl_Menu_Window::handle(event);
        }
    }

    void draw() override {
        Fl_Menu_Window::draw();
        owner_drawn(this);
    }
};

} // namespace

void open_mode_list(Fl_Choice *choice) {
    Fl_Window *dialog = choice->window();
    const int field_x = dialog->x() + choice->x();
    const int field_y = dialog->y() + choice->y();
    int screen_x, screen_y, screen_w, screen_h;
    Fl::screen_work_area(screen_x, screen_y, screen_w, screen_h,
                         Fl::screen_num(field_x + choice->w() / 2, field_y + choice->h() / 2));

    Mode_List_Window popup(field_x, field_y + choice->h(), choice->w(), choice->h());
    Mode_List list(0, 0, popup.w(), popup.h());
    list.box(FL_BORDER_BOX);
    list.color(FL_BACKGROUND2_COLOR);
    list.selection_color(FL_BLUE);
    list.textfont(choice->textfont());
    list.textsize(choice->textsize());
    list.has_scrollbar(Fl_Browser_::VERTICAL);
    int widest = 0;
    fl_font(choice->textfont(), choice->textsize());
    for (int i = 0; i < choice->size(); ++i) {
        const char *label = choice->menu()[i].label();
        if (!label)
            continue;
        // The browser would read '@' at an entry's start as a format.
        list.format_char(0);
        list.add(label);
        widest = std::max(widest, static_cast<int>(fl_width(label)));
    }
    popup.end();

    // Under the field when the whole list fits there or there is more room
    // there than above; above it otherwise. Where neither side has room
    // for it all, it takes the larger and scrolls.
    const int whole = list.entries_height() + Fl::box_dh(list.box());
    const int below = screen_y + screen_h - (field_y + choice->h());
    const int above = field_y - screen_y;
    const bool under = whole <= below || below >= above;
    const int h = std::max(std::min(whole, under ? below : above), choice->h());
    int w = std::max(choice->w(), widest + Fl::box_dw(list.box()) + 8);
    if (whole > h)
        w += Fl::scrollbar_size();
    w = std::min(w, screen_w);
    const int x = std::max(screen_x, std::min(field_x, screen_x + screen_w - w));
    const int y = under ? field_y + choice->h() : field_y - h;
    popup.resize(x, y, w, h);
    list.resize(0, 0, w, h);

    const int current = choice->value() + 1;
    if (current >= 1) {
        list.value(current);
        list.make_visible(current);
    }

    popup.set_menu_window();
    popup.set_override();
    popup.clear_border();
    // The keys stay with the dialog, which hands them to the list.
    show_owner(&popup, &list);
    if (list.picked && list.value() - 1 != choice->value()) {
        choice->value(list.value() - 1);
        choice->set_changed();
        choice->do_callback();
    }
    choice->take_focus();
}
