/* A stand-in for XInput, for the launcher's tests under Wine: these machines
 * have no game controller. Copied into the Wine prefix's system folder as
 * xinput1_4.dll or xinput9_1_0.dll, with Wine told to prefer it to its own,
 * it is what the launcher loads, and it plays a script of controller states.
 *
 * XINPUT_STANDIN_SCRIPTS names a folder (Windows' name for it); the file
 * "pad0" there is the script of the first controller slot, "pad1" of the
 * second, and so on. Each line is one state: the buttons held, by name (A B
 * X Y START BACK LB RB UP DOWN LEFT RIGHT), and the left stick's position
 * as lx=N ly=N (XInput's numbers, y upwards); an empty line holds nothing;
 * "unplugged" is a slot with no controller. Each call for a slot plays its
 * next line, and the last line stays once all are played, so every state
 * written is seen exactly once however fast or slow the caller polls; a
 * test appends lines while the launcher runs. A slot without a script, or
 * whose script has no whole line yet, has no controller.
 *
 * With XINPUT_STANDIN_CALLS set, every call appends "<milliseconds> <slot>
 * <lines played>" to that file: how often the launcher asks, and how far
 * into each script it is. */

#include <windows.h>
#include <xinput.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned played[XUSER_MAX_COUNT];
static DWORD packets[XUSER_MAX_COUNT];
static XINPUT_GAMEPAD last_pads[XUSER_MAX_COUNT];

static void log_call(DWORD user) {
    char path[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("XINPUT_STANDIN_CALLS", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return;
    FILE *log = fopen(path, "a");
    if (!log)
        return;
    fprintf(log, "%llu %lu %u\n", (unsigned long long)GetTickCount64(), (unsigned long)user,
            played[user]);
    fclose(log);
}

/* The slot's line to play now, into line; false when there is none. */
static BOOL current_line(DWORD user, BOOL advance, char *line, size_t size) {
    char dir[MAX_PATH], path[MAX_PATH + 16];
    DWORD n = GetEnvironmentVariableA("XINPUT_STANDIN_SCRIPTS", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    snprintf(path, sizeof path, "%s\\pad%lu", dir, (unsigned long)user);
    FILE *file = fopen(path, "rb");
    if (!file)
        return FALSE;
    static char text[65536];
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = 0;

    /* The whole lines: only those ended by a line feed. */
    unsigned lines = 0;
    for (size_t i = 0; i < length; ++i)
        lines += text[i] == '\n';
    if (lines == 0)
        return FALSE;
    if (advance && played[user] < lines)
        ++played[user];
    unsigned wanted = played[user] ? played[user] - 1 : 0;
    const char *start = text;
    for (unsigned i = 0; i < wanted; ++i)
        start = strchr(start, '\n') + 1;
    size_t line_length = strcspn(start, "\r\n");
    if (line_length >= size)
        line_length = size - 1;
    memcpy(line, start, line_length);
    line[line_length] = 0;
    return strcmp(line, "unplugged") != 0;
}

static void parse(char *line, XINPUT_GAMEPAD *pad) {
    static const struct {
        const char *name;
        WORD bit;
    } buttons[] = {
        {"A", XINPUT_GAMEPAD_A},
        {"B", XINPUT_GAMEPAD_B},
        {"X", XINPUT_GAMEPAD_X},
        {"Y", XINPUT_GAMEPAD_Y},
        {"START", XINPUT_GAMEPAD_START},
        {"BACK", XINPUT_GAMEPAD_BACK},
        {"LB", XINPUT_GAMEPAD_LEFT_SHOULDER},
        {"RB", XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {"UP", XINPUT_GAMEPAD_DPAD_UP},
        {"DOWN", XINPUT_GAMEPAD_DPAD_DOWN},
        {"LEFT", XINPUT_GAMEPAD_DPAD_LEFT},
        {"RIGHT", XINPUT_GAMEPAD_DPAD_RIGHT},
    };
    memset(pad, 0, sizeof *pad);
    for (char *word = strtok(line, " \t"); word; word = strtok(NULL, " \t")) {
        if (strncmp(word, "lx=", 3) == 0)
            pad->sThumbLX = (SHORT)atoi(word + 3);
        else if (strncmp(word, "ly=", 3) == 0)
            pad->sThumbLY = (SHORT)atoi(word + 3);
        else
            for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i)
                if (strcmp(word, buttons[i].name) == 0)
                    pad->wButtons |= buttons[i].bit;
    }
}

__declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE *state) {
    if (user >= XUSER_MAX_COUNT || !state)
        return ERROR_BAD_ARGUMENTS;
    char line[256];
    const BOOL connected = current_line(user, TRUE, line, sizeof line);
    log_call(user);
    if (!connected)
        return ERROR_DEVICE_NOT_CONNECTED;
    XINPUT_GAMEPAD pad;
    parse(line, &pad);
    /* The packet number changes with the state, as XInput's does. */
    if (memcmp(&pad, &last_pads[user], sizeof pad) != 0)
        ++packets[user];
    last_pads[user] = pad;
    state->dwPacketNumber = packets[user];
    state->Gamepad = pad;
    return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI
    XInputGetCapabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES *capabilities) {
    (void)flags;
    if (user >= XUSER_MAX_COUNT || !capabilities)
        return ERROR_BAD_ARGUMENTS;
    char line[256];
    if (!current_line(user, FALSE, line, sizeof line))
        return ERROR_DEVICE_NOT_CONNECTED;
    memset(capabilities, 0, sizeof *capabilities);
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    capabilities->Gamepad.wButtons = 0xf3ff;
    capabilities->Gamepad.sThumbLX = capabilities->Gamepad.sThumbLY = (SHORT)0xffc0;
    return ERROR_SUCCESS;
}
