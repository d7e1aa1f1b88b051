// The keys controllers press, from their states over time: one table of
// short stories, each a run of the dialog.

#include "ui/controller_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A state written as the buttons held and the stick's place, e.g.
// "A down x=0.7", or "gone"; "tick" in its place asks for the repeats due.
ControllerState state_of(const std::string &text) {
    // Built afresh for each step, so a step gives the whole state and not a change to the last
    // one: "down" after "down right" means that right was let go.
    ControllerState state;
    std::istringstream words(text);
    std::string word;
    // Empty text runs the loop no times and gives a state with nothing held. "gone", "tick" and
    // "owner" must be caught by the caller, since here they would be reported as unknown words.
    while (words >> word) {
        // Words match exactly, case included. Buttons are or-ed in, so their order in the text is
        // free. For the stick, the number is read from just after the "=", so "x=-0.6" sets
        // stick_x to -0.6.
        if (word == "A")
            state.buttons |= ControllerState::south;
        else if (word == "B")
            state.buttons |= ControllerState::east;
        else if (word == "Start")
            state.buttons |= ControllerState::start;
        else if (word == "LB")
            state.buttons |= ControllerState::left_shoulder;
        else if (word == "RB")
            state.buttons |= ControllerState::right_shoulder;
        else if (word == "up")
            state.buttons |= ControllerState::dpad_up;
        else if (word == "down")
            state.buttons |= ControllerState::dpad_down;
        else if (word == "left")
            state.buttons |= ControllerState::dpad_left;
        else if (word == "right")
            state.buttons |= ControllerState::dpad_right;
        else if (word.rfind("x=", 0) == 0)
            state.stick_x = std::strtof(word.c_str() + 2, nullptr);
        else if (word.rfind("y=", 0) == 0)
            state.stick_y = std::strtof(word.c_str() + 2, nullptr);
        else
            ADD_FAILURE() << "unknown word in a state: " << word;
    }
    // An unknown word records a failure without stopping, so the state still comes back with the
    // words that were understood and the story goes on.
    return state;
}

// Joins the keys' names with single spaces, in the order pressed, so Down then Right gives "Down
// Right". No keys give "", which is how a step says that nothing is pressed.
std::string names_of(const std::vector<ControllerKey> &keys) {
    // Indexed by the key's integer value, so the order here must be that of the ControllerKey
    // enumerators. A key added there needs its name at the same position.
    static const char *const names[] = {"Up",     "Down",   "Left", "Right",    "space",
                                        "Escape", "Return", "Tab",  "shift+Tab"};
    std::string out;
    for (ControllerKey key : keys)
        out += (out.empty() ? "" : " ") + std::string(names[static_cast<int>(key)]);
    return out;
}

struct Step {
    // Seconds on the story's own clock, handed to the calls as they stand. Nothing waits, so a
    // hold of two seconds costs no time.
    double time;
    // Which controller the state belongs to. "tick" and "owner" act on all of the story's keys,
    // and there the number only shows up in the trace.
    int controller;
    // An empty string is a controller that is connected with nothing held, which is not the same
    // as "gone".
    const char *state; // as state_of reads it, "gone", "tick" or "owner" (it changed)
    const char *keys;  // the keys pressed, in order
};

struct Story {
    const char *name;
    std::vector<Step> steps;
};

} // namespace

TEST(ControllerKeys, EveryStoryPressesTheKeysAKeyboardWould) {
    // Two stories traced. Repeats: Down pressed at 1.0 is due again at 1.4, then every 0.125 s, at
    // 1.525 and 1.65. Hysteresis: x=0.45 is too little to press, 0.55 presses Right, 0.35 still
    // counts as held so the next 0.55 adds nothing, and only 0.25 lets go, after which 0.55
    // presses again.
    const Story stories[] = {
        {"each control presses its key once, on the way down",
         {{0.0, 1, "", ""},
          {0.1, 1, "A", "space"},
          {0.2, 1, "", ""},
          {0.3, 1, "B", "Escape"},
          {0.35, 1, "", ""},
          {0.4, 1, "Start", "Return"},
          {0.45, 1, "", ""},
          {0.5, 1, "RB", "Tab"},
          {0.55, 1, "LB", "shift+Tab"},
          {0.6, 1, "down", "Down"},
          {0.65, 1, "down right", "Right"},
          {0.7, 1, "up", "Up"},
          {0.75, 1, "left", "Left"},
          {0.8, 1, "", ""}}},
        {"held when first seen: a starting point, acting only once pressed again",
         {{0.0, 1, "A x=0.9", ""},
          {0.5, 1, "A x=0.9", ""},
          {0.6, 1, "A x=0.9 B", "Escape"},
          {0.7, 1, "x=0.9", ""},
          {0.8, 1, "A x=0.9", "space"},
          {0.9, 1, "A", ""},
          {1.0, 1, "A x=0.9", "Right"}}},
        {"a held direction repeats after 400 ms, then eight times a second",
         {{0.0, 1, "", ""},
          {1.0, 1, "down", "Down"},
          {1.3, 0, "tick", ""},
          {1.4, 0, "tick", "Down"},
          {1.45, 0, "tick", ""},
          {1.525, 0, "tick", "Down"},
          {1.65, 0, "tick", "Down"},
          {1.66, 1, "", ""},
          {3.0, 0, "tick", ""}}},
        {"a late timer gives one repeat, not a burst",
         {{0.0, 1, "", ""}, {1.0, 1, "RB", "Tab"}, {3.0, 0, "tick", "Tab"}, {3.01, 0, "tick", ""}}},
        {"A, B and Start never repeat",
         {{0.0, 1, "", ""},
          {1.0, 1, "A", "space"},
          {3.0, 0, "tick", ""},
          {3.1, 1, "A Start", "Return"},
          {5.0, 0, "tick", ""}}},
        {"only the last direction pressed repeats, and stops when let go",
         {{0.0, 1, "", ""},
          {1.0, 1, "down", "Down"},
          {1.2, 1, "down right", "Right"},
          {1.6, 0, "tick", "Right"},
          {1.65, 1, "down", ""},
          {3.0, 0, "tick", ""}}},
        {"the stick: a dead zone, and hysteresis between 0.5 and 0.3",
         {{0.0, 1, "x=0.1 y=-0.2", ""},
          {0.1, 1, "x=0.45 y=0.2", ""},
          {0.2, 1, "x=0.55", "Right"},
          {0.3, 1, "x=0.35", ""},
          {0.4, 1, "x=0.55", ""},
          {0.5, 1, "x=0.25", ""},
          {0.6, 1, "x=0.55", "Right"},
          {0.7, 1, "x=0.0 y=-0.8", "Up"},
          {0.8, 1, "x=-0.6 y=-0.55", ""},
          {0.9, 1, "x=-0.6 y=-0.2", "Left"},
          {1.0, 1, "y=0.7", "Down"}}},
        {"a drifting stick never moves the focus",
         {{0.0, 1, "x=0.28", ""},
          {0.1, 1, "x=0.42 y=0.2", ""},
          {0.2, 1, "x=-0.3 y=-0.44", ""},
          {0.3, 1, "x=0.49 y=0.49", ""},
          {2.0, 0, "tick", ""}}},
        {"the stick and the D-pad together make one press",
         {{0.0, 1, "", ""},
          {0.1, 1, "down", "Down"},
          {0.2, 1, "down y=0.9", ""},
          {0.3, 1, "y=0.9", ""}}},
        {"two controllers mirroring each other press once",
         {{0.0, 1, "", ""},
          {0.0, 2, "", ""},
          {0.1, 1, "down", "Down"},
          {0.11, 2, "down", ""},
          {0.2, 2, "", ""},
          {0.21, 1, "", ""},
          {0.3, 2, "A", "space"},
          {0.32, 1, "A", ""},
          {0.4, 1, "", ""},
          {0.41, 2, "", ""},
          {0.5, 1, "A", "space"}}},
        {"any controller acts, and one connected later at once",
         {{0.0, 1, "", ""},
          {0.1, 1, "A", "space"},
          {0.2, 2, "", ""},
          {0.3, 2, "B", "Escape"},
          {0.4, 1, "", ""},
          {0.5, 2, "B Start", "Return"}}},
        {"unplugged while held: nothing pressed, the repeat stops",
         {{0.0, 1, "", ""},
          {0.1, 1, "down", "Down"},
          {0.2, 1, "gone", ""},
          {1.0, 0, "tick", ""},
          {1.1, 1, "down", ""},
          {1.2, 1, "", ""},
          {1.3, 1, "down", "Down"}}},
        {"a second controller unplugged leaves the first one's key held",
         {{0.0, 1, "", ""},
          {0.0, 2, "", ""},
          {0.1, 1, "A", "space"},
          {0.11, 2, "A", ""},
          {0.2, 2, "gone", ""},
          {0.3, 1, "", ""},
          {0.4, 1, "A", "space"}}},
        {"plugged in again with a button held: a starting point again",
         {{0.0, 3, "", ""},
          {0.1, 3, "gone", ""},
          {0.2, 4, "Start", ""},
          {0.3, 4, "", ""},
          {0.4, 4, "Start", "Return"}}},
        {"held as the keys' owner changes (a box, the list): acting there only once pressed again",
         {{0.0, 1, "", ""},
          {0.1, 1, "Start", "Return"},
          {0.2, 1, "owner", ""},
          {0.3, 1, "Start", ""},
          {0.4, 1, "", ""},
          {0.5, 1, "Start", "Return"},
          {0.6, 1, "down", "Down"},
          {0.7, 1, "owner", ""},
          {1.2, 1, "tick", ""},
          {1.3, 1, "down", ""},
          {1.4, 1, "", ""},
          {1.5, 1, "down", "Down"}}},
    };
    for (const Story &story : stories) {
        SCOPED_TRACE(story.name);
        // One object for the whole story, as each step depends on what earlier ones left held, and
        // a new one for the next, so that no held button or pending repeat carries over.
        ControllerKeys keys;
        for (const Step &step : story.steps) {
            // A failed step doesn't end the story and can make later ones fail too, so each
            // failure names its step; the first is the one to read.
            SCOPED_TRACE("at " + std::to_string(step.time) + " s, controller " +
                         std::to_string(step.controller) + ": " + step.state);
            // Stays empty for "owner", which yields no keys, so such a step must expect "".
            std::vector<ControllerKey> pressed;
            if (std::string(step.state) == "tick") {
                // Asked before the repeat is taken, because taking it moves the due time on. A
                // negative value means that no repeat is pending.
                const double due = controller_next_repeat(keys);
                pressed = controller_keys_repeated(keys, step.time);
                // The announced time and the repeats must agree: a key comes exactly when one is
                // pending and its time has been reached. With 1.4 due, a tick at 1.3 must give
                // nothing and one at 1.4 must give a key.
                EXPECT_EQ(pressed.empty(), due < 0 || step.time < due);
            } else if (std::string(step.state) == "owner") {
                // Whatever is held now stays silent until let go, and its repeat stops: Down
                // pressed at 0.6 would be due at 1.0, but after the change at 0.7 the tick at 1.2
                // gives nothing.
                controller_keys_hold_back(keys);
            } else if (std::string(step.state) == "gone") {
                // A null state reports the controller as unplugged. If the same number turns up
                // again, its first state is once more only a starting point.
                pressed = controller_keys_pressed(keys, step.controller, nullptr, step.time);
            } else {
                const ControllerState state = state_of(step.state);
                pressed = controller_keys_pressed(keys, step.controller, &state, step.time);
            }
            // Checked after every kind of step, so a key that comes when none is expected fails as
            // surely as a missing one.
            EXPECT_EQ(names_of(pressed), step.keys);
        }
    }
}
