#include "ui/message_box.h"

#include "platform/process.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// What the toolkit's box puts around its text (fl_ask.cxx): the icon and
// the margins beside it, the button row and the margins above and below.
const int box_frame_width = 90;
const int box_frame_height = 80;
// Room kept free around the box, for the window manager's frame and for
// the screen's edge to stay visible.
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
        std::string line;
        std::size_t word_start = paragraph_start;
        while (word_start <= paragraph_end) {
            std::size_t word_end = text.find(' ', word_start);
            if (word_end == std::string::npos || word_end > paragraph_end)
                word_end = paragraph_end;
            std::string word = text.substr(word_start, word_end - word_start);
            word_start = word_end + 1;

            std::string joined = line;
            if (!joined.empty())
                joined += ' ';
            joined += word;
            if (width_of(joined, joined.size()) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty()) {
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

// The text laid out for a box on the screen under the mouse pointer, where
// the toolkit puts it: no wider than is comfortable to read nor than the
// screen, and, when the screen is too small even for that, shortened in
// the middle of its longest words (a path, as a rule) until the box fits.
std::string laid_out(const std::string &text, Fl_Font font, Fl_Fontsize size) {
    fl_font(font, size);
    int x, y, screen_w, screen_h;
    Fl::screen_work_area(x, y, screen_w, screen_h);
    const int widest = std::max(screen_w - 2 * screen_margin - box_frame_width, 100);
    const int tallest = screen_h - 2 * screen_margin - box_frame_height;

    std::string out = wrapped(text, std::min(reading_ems * size, widest));
    if (height_of(out) <= tallest)
        return out;
    std::string shortened = text;
    out = wrapped(shortened, widest);
    while (height_of(out) > tallest && shorten_longest_word(shortened))
        out = wrapped(shortened, widest);
    return out;
}

} // namespace

void show_message_box(const char *title, const std::string &text) {
    platform_write_error("gladmere-launcher: " + std::string(title) + ": " + text + "\n");

    // The toolkit's own box, which looks the same on every system. Its
    // second button is the one Return presses and that has the focus, so
    // that one alone is shown; the mark is that of an alert. The text is
    // laid out in the font the box draws it in.
    const Fl_Font font = fl_message_font_;
    const Fl_Fontsize size = fl_message_size_ == -1 ? FL_NORMAL_SIZE : fl_message_size_;
    fl_message_title(title);
    fl_message_icon()->label("!");
    fl_choice("%s", nullptr, "OK", nullptr, laid_out(text, font, size).c_str());
    fl_message_icon()->label(nullptr);
}
