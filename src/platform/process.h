// The launcher's own process: its start-up, where it was started from, and
// finding and starting the game. Each system has its own file
// (posix_process.cpp, win32_process.cpp).
#pragma once

#include "platform/failure.h"

#include <string>

// Called first thing in main, before any library is loaded at run time:
// from then on the launcher loads libraries of the system from the system's
// own folder only, never a file of the same name from the game's folder
// (the launcher's own) or the working folder. Elsewhere it does nothing.
void platform_load_libraries_from_system_only();

// Called first, before anything opens a file or a connection. A standard
// descriptor the launcher was started without is opened on the null device,
// so that no file or connection of the launcher's takes its number and
// receives what is meant for the stream; a write to a standard stream whose
// reader has gone fails instead of ending the launcher. The game still gets
// the streams as given (a closed one as the null device), and the
// environment and signal dispositions the launcher was started with, not
// what libraries of the launcher added to them since.
void platform_prepare_process();

// Writes text to standard error without waiting for the stream: what it
// cannot take at once is left out.
void platform_write_error(const std::string &text);

// The folder the launcher was started from, and the one that holds the
// launcher, as the player would write them; empty when unknown.
std::string platform_working_folder();
std::string platform_launcher_folder();

// False when no program can be started with folder as its working folder,
// with why in failure (step starting), e.g. "its path is too long for
// Windows (300 characters, of at most 258)"; true when one can, or when
// nothing is known against it.
bool platform_can_start_in(const std::string &folder, Failure &failure);

// What stands under name in folder. not_found: no such name there. okay:
// something is, and note is empty when it is what it seems, or else says
// what it is instead, e.g. "is a link to /x, which does not exist". failed:
// the folder cannot be looked into, and failure (step entering) says why.
Status platform_look_up(const std::string &folder, const char *name, std::string &note,
                        Failure &failure);

// Starts the program named by command_line as a separate process with the
// launcher's environment and working directory, and does not wait for it.
// The name is looked up as the player's system does for a program started by
// name: the launcher's own directory first, then the current directory. The
// text may be modified. Returns false when nothing could be started, with
// failure saying why and where the program lies: step finding when no
// program of that name could be found, starting otherwise.
bool platform_start_program(char *command_line, Failure &failure);
