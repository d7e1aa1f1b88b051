#include "ui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <cstdio>

// The box grows to its longest line, so long lines are broken at a space
// (a path without one stays whole) to keep it a readable width.
static std::string wrapped(const std::string &text, std::size_t width = 72) {
    std::string out;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n') {
            line_start = out.size();
        } else if (out.size() - line_start > width) {
            const std::size_t space = out.rfind(' ');
            if (space != std::string::npos && space > line_start) {
                out[space] = '\n';
                line_start = space + 1;
            }
        }
    }
    return out;
}

void show_message_box(const char *title, const std::string &text) {
    std::fprintf(stderr, "gladmere-launcher: %s: %s\n", title, text.c_str());

    // The toolkit's own box, which looks the same on every system. Its
    // second button is the one Return presses and that has the focus, so
    // that one alone is shown; the mark is that of an alert.
    fl_message_title(title);
    fl_message_icon()->label("!");
    fl_choice("%s", nullptr, "OK", nullptr, wrapped(text).c_str());
    fl_message_icon()->label(nullptr);
}
