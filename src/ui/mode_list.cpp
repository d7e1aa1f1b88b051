#include "ui/mode_list.h"

#include "ui/keyboard_owner.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <vector>

// The toolkit's own list opens on the monitor under the mouse pointer,
// wherever that is (on another monitor, or parked by a game controller),
// and moves so that the current entry lies over the field: near the top of
// a monitor its first entries start above the screen, where only the
// pointer can bring them back. This one lies under its field, where the
// player is looking, and stays on the field's monitor. Its rows are drawn
// as the toolkit's menus draw theirs, and it takes the pointer as they do.

namespace {

// The toolkit's menus put this much between the text of two rows.
const int leading = 4;

class Mode_List : public Fl_Group {
  public:
    Mode_List(int x, int y, int w, int h)
        : Fl_Group(x, y, w, h), bar(x + w - Fl::scrollbar_size(), y, Fl::scrollbar_size(), h) {
        end();
        bar.callback(scrolled, this);
        bar.hide();
    }

    bool picked = false;
    int current = 0; // the highlighted entry

    void add(const std::string &entry) { entries.push_back(entry); }
    int size() const { return static_cast<int>(entries.size()); }
    int row_height() const { return fl_height(textfont, textsize) + leading; }
    // The height of every row together, inside the box.
    int entries_height() const { return size() * row_height(); }

    Fl_Font textfont = FL_HELVETICA;
    Fl_Fontsize textsize = FL_NORMAL_SIZE;

    // Once sized: the scroll bar only when not every row fits, and the
    // current entry in view.
    void lay_out() {
        const int inside_y = y() + Fl::box_dy(box());
        const int inside_h = h() - Fl::box_dh(box());
        if (size() > rows_shown()) {
            bar.resize(x() + w() - Fl::box_dx(box()) - Fl::scrollbar_size(), inside_y,
                       Fl::scrollbar_size(), inside_h);
            bar.show();
        } else {
            bar.hide();
        }
        go_to(current);
    }

  protected:
    int handle(int event) override {
        // Tab and Shift+Tab (a controller's shoulder buttons) move as Down
        // and Up do, as in the toolkit's menus.
        if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab &&
            !Fl::event_state(FL_CTRL | FL_ALT | FL_META)) {
            go_to(current + (Fl::event_state(FL_SHIFT) ? -1 : 1));
            return 1;
        }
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
            case FL_Up:
                go_to(current - 1);
                return 1;
            case FL_Down:
                go_to(current + 1);
                return 1;
            case FL_Home:
                go_to(0);
                return 1;
            case FL_End:
                go_to(size() - 1);
                return 1;
            case FL_Page_Up:
                go_to(current - page());
                return 1;
            case FL_Page_Down:
                go_to(current + page());
                return 1;
            }
            return 0;
        }
        // The scroll bar as the toolkit's: a press on it, and the drag
        // that follows, only scroll.
        if (event == FL_PUSH)
            on_scrollbar = on_the_scrollbar();
        if (on_scrollbar && (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE)) {
            if (event == FL_RELEASE)
                on_scrollbar = false;
            return bar.handle(event);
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
        case FL_MOUSEWHEEL:
            scroll_to(top + Fl::event_dy());
            return 1;
        default:
            return Fl_Group::handle(event);
        }
    }

    void draw() override {
        draw_box();
        const int inside_x = x() + Fl::box_dx(box());
        const int inside_y = y() + Fl::box_dy(box());
        const int inside_w = w() - Fl::box_dw(box()) - (bar.visible() ? bar.w() : 0);
        const int inside_h = h() - Fl::box_dh(box());
        fl_push_clip(inside_x, inside_y, inside_w, inside_h);
        fl_font(textfont, textsize);
        for (int i = top; i < size() && i < top + rows_shown() + 1; ++i) {
            const int row_y = inside_y + (i - top) * row_height();
            Fl_Color text = FL_FOREGROUND_COLOR;
            if (i == current) {
                fl_color(selection_color());
                fl_rectf(inside_x, row_y, inside_w, row_height());
                text = fl_contrast(text, selection_color());
            }
            fl_color(text);
            // As the toolkit's menus place a row's label.
            fl_draw(entries[i].c_str(), inside_x + 3, row_y, inside_w - 6, row_height(),
                    FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP, nullptr, 0);
        }
        fl_pop_clip();
        if (bar.visible())
            draw_child(bar);
    }

  private:
    Fl_Scrollbar bar;
    std::vector<std::string> entries;
    int top = 0; // the first row in view
    bool on_scrollbar = false;

    int rows_shown() const {
        return std::max((h() - Fl::box_dh(box())) / std::max(row_height(), 1), 1);
    }

    // The entries one screenful of the list holds, less one to keep in view.
    int page() const { return std::max(rows_shown() - 1, 1); }

    bool on_the_scrollbar() const { return bar.visible() && Fl::event_inside(&bar); }

    static void scrolled(Fl_Widget *, void *list) {
        auto *self = static_cast<Mode_List *>(list);
        self->top = static_cast<int>(self->bar.value());
        self->redraw();
    }

    void scroll_to(int row) {
        top = std::max(0, std::min(row, size() - rows_shown()));
        if (bar.visible())
            bar.value(top, rows_shown(), 0, size());
        redraw();
    }

    void go_to(int entry) {
        current = std::max(0, std::min(entry, size() - 1));
        if (current < top)
            scroll_to(current);
        else if (current >= top + rows_shown())
            scroll_to(current - rows_shown() + 1);
        else
            scroll_to(top);
    }

    // The entry under the pointer becomes the highlighted one; false when
    // the pointer is over none.
    bool highlight_under_pointer() {
        if (!Fl::event_inside(this) || on_the_scrollbar())
            return false;
        const int row = (Fl::event_y() - y() - Fl::box_dy(box())) / row_height() + top;
        if (Fl::event_y() < y() + Fl::box_dy(box()) || row >= size())
            return false;
        if (row != current) {
            current = row;
            redraw();
        }
        return true;
    }

    void pick() {
        picked = size() > 0;
        window()->hide();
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
    list.textfont = choice->textfont();
    list.textsize = choice->textsize();
    int widest = 0;
    fl_font(choice->textfont(), choice->textsize());
    for (int i = 0; i < choice->size(); ++i) {
        const char *label = choice->menu()[i].label();
        if (!label)
            continue;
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
    const int room = under ? below : above;
    // Whole rows only, so that no row is cut at the edge.
    int h = std::min(whole, room);
    if (h < whole)
        h -= (h - Fl::box_dh(list.box())) % list.row_height();
    h = std::max(h, list.row_height() + Fl::box_dh(list.box()));
    int w = std::max(choice->w(), widest + Fl::box_dw(list.box()) + 6 + 8);
    if (whole > h)
        w += Fl::scrollbar_size();
    w = std::min(w, screen_w);
    const int x = std::max(screen_x, std::min(field_x, screen_x + screen_w - w));
    const int y = under ? field_y + choice->h() : field_y - h;
    popup.resize(x, y, w, h);
    list.resize(0, 0, w, h);
    list.current = std::max(choice->value(), 0);
    list.lay_out();

    popup.set_menu_window();
    popup.set_override();
    popup.clear_border();
    // The keys stay with the dialog, which hands them to the list.
    show_owner(&popup, &list);
    if (list.picked && list.current != choice->value()) {
        choice->value(list.current);
        choice->set_changed();
        choice->do_callback();
    }
    choice->take_focus();
}
