// The launcher's controller watch started and stopped round after round
// with the system's own XInput, as each run of the launcher does once
// (tests/windows/controller_cycles.sh). Built with the launcher's Windows
// build, which has the toolkit.
//
//   controller_cycles watch ROUNDS    the launcher's start and stop
//   controller_cycles unload ROUNDS   XInput loaded, asked and unloaded
//
// Each prints "round N" as it ends it and a last line once all are done,
// so a crash shows as the round it happened in. The second is what the
// launcher no longer does: under Wine it crashes within a few dozen rounds,
// which shows that the test sees such a crash.

#include "platform/controller.h"

#include <FL/Fl.H>

#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const ULONGLONG first_look = 100, later = 300; // milliseconds after the start

void ignore(int, const ControllerState *) {}

bool xinput_loaded() {
    return GetModuleHandleW(L"xinput1_4.dll") || GetModuleHandleW(L"xinput9_1_0.dll");
}

int watch(int rounds) {
    for (int round = 1; round <= rounds; ++round) {
        platform_watch_controllers(ignore);
        // The stop comes at one of three moments, in turn: before the first
        // look at the slots, which comes a tenth of a second after the
        // start; as soon as XInput has been asked; a while later.
        const ULONGLONG start = GetTickCount64();
        const int moment = round % 3;
        for (ULONGLONG now = start; moment != 0;) {
            Fl::wait(0.01);
            now = GetTickCount64();
            if (moment == 1 ? now - start >= first_look && xinput_loaded() : now - start >= later)
                break;
            if (now - start > 30000) {
                std::printf("round %d: XInput not loaded 30 s after the start\n", round);
                return 1;
            }
        }
        const bool loaded = xinput_loaded();
        platform_stop_watching_controllers();
        if (loaded && !xinput_loaded()) {
            std::printf("round %d: XInput unloaded at the stop, which its own thread may not "
                        "survive\n",
                        round);
            return 1;
        }
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}

int unload(int rounds) {
    using GetState = DWORD(WINAPI *)(DWORD, XINPUT_STATE *);
    for (int round = 1; round <= rounds; ++round) {
        HMODULE xinput = LoadLibraryExW(L"xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!xinput) {
            std::printf("round %d: no xinput1_4.dll\n", round);
            return 1;
        }
        auto get_state = reinterpret_cast<GetState>(
            reinterpret_cast<void (*)()>(GetProcAddress(xinput, "XInputGetState")));
        XINPUT_STATE state;
        for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot)
            get_state(slot, &state);
        FreeLibrary(xinput);
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 0;
    int status = 2;
    if (argc > 2 && std::strcmp(argv[1], "watch") == 0)
        status = watch(rounds);
    else if (argc > 2 && std::strcmp(argv[1], "unload") == 0)
        status = unload(rounds);
    else
        std::printf("usage: controller_cycles watch|unload ROUNDS\n");
    if (status == 0) {
        // What a thread of XInput's still does after the last round, it
        // does now.
        Sleep(200);
        std::printf("%d rounds done\n", rounds);
    }
    return status;
}
