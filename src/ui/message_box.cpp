#include "ui/message_box.h"

#include "platform/process.h"
#include "platform/toolkit.h"
#include "ui/keyboard_owner.h"
#include "ui/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// The box as the toolkit draws its own (fl_ask.cxx): a mark in a square at
// the top left, the text beside it, one button at the bottom right.
const int margin = 10;
const int mark_size = 50;
const int text_x = margin + mark_size + margin;
const int button_w = 90;
const int button_h = 23;
// What the box puts around its text.
const int box_frame_width = text_x + margin;
const int box_frame_height = margin + margin + button_h + margin;
// Room kept free around the box, for the window manager's frame and for
// the screen's edge to stay visible; less on a small screen.
const int screen_margin = 32;
// Lines longer than this many times the font's size are hard to follow.
const int reading_ems = 40;

bool starts_character(const std::string &text, std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// The width of the first length bytes of text. X measures in 16 bits, so a
// text wider than 32767 pixels (a path of some 4000 characters) comes out
// wrong, and is drawn blank: it is measured in pieces.
double width_of(const std::string &text, std::size_t length) {
    double width = 0;
    for (std::size_t start = 0; start < length;) {
        std::size_t end = std::min(start + 256, length);
        while (!starts_character(text, end))
            --end;
        width += fl_width(text.c_str() + start, static_cast<int>(end - start));
        start = end;
    }
    return width;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// How much of the start of word fits in room: up to its last path separator
// that fits (at_separator), or up to any character, but one character at
// least. Zero when at_separator finds no separator that fits.
std::size_t fitting_start(const std::string &word, double room, bool at_separator) {
    std::size_t fits = 0;
    for (std::size_t i = 1; i <= word.size(); ++i) {
        if (!starts_character(word, i))
            continue;
        if (width_of(word, i) > room)
            break;
        if (!at_separator || is_separator(word[i - 1]))
            fits = i;
    }
    if (fits == 0 && !at_separator) {
        fits = 1;
        while (!starts_character(word, fits))
            ++fits;
    }
    return fits;
}

// The text with line ends put in so that no line is wider than width
// pixels in the current font. Lines break at spaces; a word longer than a
// line (a path) breaks after one of its separators, and where none leaves a
// reasonable piece, at any character.
std::string wrapped(const std::string &text, double width) {
    std::string out;
    std::size_t paragraph_start = 0;
    while (paragraph_start <= text.size()) {
        std::size_t paragraph_end = text.find('\n', paragraph_start);
        if (paragraph_end == std::string::npos)
            paragraph_end = text.size();
        // A paragraph's leading spaces are its indent (the usage lines of
        // an unknown option), kept on its first line.
        std::size_t indent = 0;
        while (paragraph_start + indent < paragraph_end && text[paragraph_start + indent] == ' ')
            ++indent;
        std::string line(indent, ' ');
        bool line_has_word = false;
        std::size_t word_start = paragraph_start + indent;
        while (word_start <= paragraph_end) {
            std::size_t word_end = text.find(' ', word_start);
            if (word_end == std::string::npos || word_end > paragraph_end)
                word_end = paragraph_end;
            std::string word = text.substr(word_start, word_end - word_start);
            word_start = word_end + 1;

            std::string joined = line;
            if (line_has_word)
                joined += ' ';
            joined += word;
            if (width_of(joined, joined.size()) <= width) {
                line = joined;
                line_has_word = true;
                continue;
            }
            if (line_has_word || !line.empty()) {
                // A word too long for any line starts where this one ends.
                const std::string start = line + " ";
                const std::size_t piece =
                    width_of(word, word.size()) > width
                        ? fitting_start(word, width - width_of(start, start.size()), true)
                        : 0;
                out += piece > 0 ? start + word.substr(0, piece) : line;
                out += '\n';
                word.erase(0, piece);
            }
            while (width_of(word, word.size()) > width) {
                std::size_t piece = fitting_start(word, width, true);
                if (width_of(word, piece) < width / 2)
                    piece = fitting_start(word, width, false);
                out += word.substr(0, piece) + '\n';
                word.erase(0, piece);
            }
            line = word;
            line_has_word = true;
        }
        out += line;
        if (paragraph_end < text.size())
            out += '\n';
        paragraph_start = paragraph_end + 1;
    }
    return out;
}

int height_of(const std::string &text) {
    return fl_height() * static_cast<int>(std::count(text.begin(), text.end(), '\n') + 1);
}

// Shortens the longest word of text by half, from its middle, marking the
// cut with an ellipsis. False when every word is short already.
bool shorten_longest_word(std::string &text) {
    std::size_t longest_start = 0, longest_length = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > longest_length) {
            longest_start = start;
            longest_length = end - start;
        }
        start = end + 1;
    }
    if (longest_length < 24)
        return false;
    std::size_t cut_start = longest_start + longest_length / 4;
    std::size_t cut_end = longest_start + longest_length - longest_length / 4;
    while (!starts_character(text, cut_start))
        --cut_start;
    while (!starts_character(text, cut_end))
        ++cut_end;
    text.replace(cut_start, cut_end - cut_start, "\xE2\x80\xA6");
    return true;
}

// The text laid out for a box on a screen of that size: no wider than is
// comfortable to read nor than the screen, and, when the screen is too
// small even for that, shortened in the middle of its longest words (a
// path, as a rule) until the box fits.
std::string laid_out(const std::string &text, Fl_Font font, Fl_Fontsize size, int screen_w,
                     int screen_h) {
    fl_font(font, size);
    const int room = std::min(screen_margin, std::min(screen_w, screen_h) / 16);
    const int widest = std::max(screen_w - 2 * room - box_frame_width, 100);
    const int tallest = screen_h - 2 * room - box_frame_height;

    std::string out = wrapped(text, std::min(reading_ems * size, widest));
    if (height_of(out) <= tallest)
        return out;
    std::string shortened = text;
    out = wrapped(shortened, widest);
    while (height_of(out) > tallest && shorten_longest_word(shortened))
        out = wrapped(shortened, widest);
    return out;
}

// Where the player is looking: the dialog, or where it was when it closed
// (a box after it, such as "Game not started"), or before it has ever been
// shown (an error at start-up), the middle of the main monitor, where the
// dialog is placed.
void where_the_player_looks(int &x, int &y, int &w, int &h) {
    if (dialog_place(x, y, w, h))
        return;
    int main_x, main_y;
    platform_main_monitor_point(main_x, main_y);
    Fl::screen_work_area(x, y, w, h, Fl::screen_num(main_x, main_y));
}

void close_box(Fl_Widget *button, void *) { button->window()->hide(); }

// Tells the keyboard's owner when the player can see it.
class Box_Window : public Fl_Window {
  public:
    Box_Window(int w, int h, const char *title) : Fl_Window(w, h, title) {}

  protected:
    void draw() override {
        Fl_Window::draw();
        owner_drawn(this);
    }
};

} // namespace

void show_message_box(const char *title, const std::string &text) {
    platform_write_error("gladmere-launcher: " + std::string(title) + ": " + text + "\n");

    // The box is centred over what the player is looking at, on its
    // monitor: the toolkit's own would follow the mouse pointer, which may
    // be anywhere, on another monitor or parked by a game controller.
    int over_x, over_y, over_w, over_h;
    where_the_player_looks(over_x, over_y, over_w, over_h);
    int screen_x, screen_y, screen_w, screen_h;
    Fl::screen_work_area(screen_x, screen_y, screen_w, screen_h,
                         Fl::screen_num(over_x + over_w / 2, over_y + over_h / 2));

    // The text is laid out in the font the box draws it in, as the toolkit's
    // message boxes do.
    const Fl_Font font = fl_message_font_;
    const Fl_Fontsize size = fl_message_size_ == -1 ? FL_NORMAL_SIZE : fl_message_size_;
    const std::string shown = laid_out(text, font, size, screen_w, screen_h);
    int text_w = 0, text_h = 0;
    fl_font(font, size);
    fl_measure(shown.c_str(), text_w, text_h, 0);
    const int body_h = std::max(text_h, mark_size);
    const int w = std::max(text_x + text_w + margin, margin + button_w + margin);
    const int h = std::min(margin + body_h + margin + button_h + margin, screen_h);

    Box_Window box(w, h, title);
    box.xclass("gladmere-launcher");
    Fl_Box mark(margin, margin, mark_size, mark_size, "!");
    mark.box(FL_THIN_UP_BOX);
    // The dialog's face, whose file is open already: a box may have to say
    // that the launcher is out of file descriptors.
    mark.labelfont(FL_HELVETICA);
    mark.labelsize(34);
    mark.color(FL_WHITE);
    mark.labelcolor(FL_BLUE);
    // The text's own height, so that a box cut to a small screen keeps its
    // button, at the bottom, in view. The toolkit draws a label aligned
    // left or right 3 pixels in from either side.
    Fl_Box message(text_x - 3, margin, text_w + 6, h - 3 * margin - button_h, shown.c_str());
    message.labelfont(font);
    message.labelsize(size);
    message.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    Fl_Return_Button ok(w - margin - button_w, h - margin - button_h, button_w, button_h, "OK");
    ok.callback(close_box);
    box.end();
    box.set_modal();
    platform_set_window_icon(&box);
    const int x = over_x + (over_w - w) / 2;
    const int y = over_y + (over_h - h) / 2;
    box.position(std::max(screen_x, std::min(x, screen_x + screen_w - w)),
                 std::max(screen_y, std::min(y, screen_y + screen_h - h)));

    // The box's keys go to its button, as soon as it shows.
    Fl::focus(&ok);
    show_owner(&box, nullptr);
}
