// Windows implementation of the controller watch: XInput, which covers
// Xbox-style controllers and every controller a handheld's controller
// service presents (under Proton too, where each shows as an Xbox pad).
// Polled on the toolkit's timer: the connected slots about sixty times a
// second, the empty ones only every two seconds, since asking an empty
// slot is slow; with none connected there is no fast timer at all.

#include "platform/controller.h"

#include "platform/win32.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <windows.h>
#include <xinput.h>

#include <string>

namespace {

const double connected_interval = 1.0 / 60;
const ULONGLONG empty_slot_interval_ms = 2000;
// The first call comes once the dialog is drawn: loading XInput and its
// first answer take a few hundred milliseconds under Wine.
const double first_poll_delay = 0.1;

using GetState = DWORD(WINAPI *)(DWORD, XINPUT_STATE *);

struct Slot {
    bool connected = false;
    int number = 0;
    ControllerState state;
    ULONGLONG next_look = 0; // when an empty slot is asked again
};

ControllerReport report = nullptr;
// XInput, once loaded, stays until the process ends: Wine's starts a thread
// of its own at the first call, which its unloading stops in a way that
// lets the thread run on into the unloaded code, a crash about once in 45
// runs of the launcher (within a dozen or so unloads with everything on
// one processor). Nothing of it reaches the game, which inherits no handle
// of ours.
GetState get_state = nullptr;
Slot slots[XUSER_MAX_COUNT];
int next_number = 1;

// A system library from the system folder only, never one of the same name
// from the game's folder: by LOAD_LIBRARY_SEARCH_SYSTEM32, or by its full
// path where the system does not know that flag yet (Windows 7 without
// its update KB2533623).
HMODULE load_system_library(const wchar_t *name) {
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library || GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

float stick(SHORT value) { return value < 0 ? value / 32768.0f : value / 32767.0f; }

ControllerState state_of(const XINPUT_GAMEPAD &pad) {
    const struct {
        WORD xinput;
        unsigned button;
    } buttons[] = {
        {XINPUT_GAMEPAD_A, ControllerState::south},
        {XINPUT_GAMEPAD_B, ControllerState::east},
        {XINPUT_GAMEPAD_START, ControllerState::start},
        {XINPUT_GAMEPAD_LEFT_SHOULDER, ControllerState::left_shoulder},
        {XINPUT_GAMEPAD_RIGHT_SHOULDER, ControllerState::right_shoulder},
        {XINPUT_GAMEPAD_DPAD_UP, ControllerState::dpad_up},
        {XINPUT_GAMEPAD_DPAD_DOWN, ControllerState::dpad_down},
        {XINPUT_GAMEPAD_DPAD_LEFT, ControllerState::dpad_left},
        {XINPUT_GAMEPAD_DPAD_RIGHT, ControllerState::dpad_right},
    };
    ControllerState state;
    for (const auto &b : buttons)
        if (pad.wButtons & b.xinput)
            state.buttons |= b.button;
    state.stick_x = stick(pad.sThumbLX);
    state.stick_y = -stick(pad.sThumbLY); // XInput's y grows upwards
    return state;
}

void poll(void *) {
    const ULONGLONG now = GetTickCount64();
    bool any_connected = false;
    ULONGLONG next_empty_look = now + empty_slot_interval_ms;
    for (DWORD i = 0; i < XUSER_MAX_COUNT; ++i) {
        Slot &slot = slots[i];
        if (!slot.connected && now < slot.next_look) {
            next_empty_look = slot.next_look < next_empty_look ? slot.next_look : next_empty_look;
            continue;
        }
        XINPUT_STATE xstate{};
        if (get_state(i, &xstate) != ERROR_SUCCESS) {
            if (slot.connected) {
                slot.connected = false;
                report(slot.number, nullptr);
            }
            slot.next_look = now + empty_slot_interval_ms;
            continue;
        }
        any_connected = true;
        const ControllerState state = state_of(xstate.Gamepad);
        if (!slot.connected) {
            slot.connected = true;
            slot.number = next_number++;
            slot.state = state;
            report(slot.number, &state);
        } else if (state != slot.state) {
            slot.state = state;
            report(slot.number, &state);
        }
    }
    Fl::repeat_timeout(any_connected ? connected_interval
                                     : static_cast<double>(next_empty_look - now) / 1000,
                       poll);
}

void first_poll(void *) {
    // Not while the dialog still waits to be drawn.
    if (Fl::damage()) {
        Fl::repeat_timeout(first_poll_delay / 2, first_poll);
        return;
    }
    if (!get_state) {
        HMODULE xinput = load_system_library(L"xinput1_4.dll");
        if (!xinput)
            xinput = load_system_library(L"xinput9_1_0.dll");
        get_state = system_function<GetState>(xinput, "XInputGetState");
    }
    if (!get_state)
        return; // no XInput on this system: the keyboard and the mouse still work
    Fl::add_timeout(0, poll);
}

} // namespace

void platform_watch_controllers(ControllerReport report_to) {
    report = report_to;
    Fl::add_timeout(first_poll_delay, first_poll);
}

Fl_Window *platform_focused_window() {
    // Null for another program's window, which the toolkit does not know.
    return fl_find(GetForegroundWindow());
}

void platform_stop_watching_controllers() {
    Fl::remove_timeout(first_poll);
    Fl::remove_timeout(poll);
    report = nullptr;
    // Seen afresh, under new numbers, if watched again.
    for (Slot &slot : slots)
        slot = Slot();
}
