// The game: which one is started, and what the player is told when it
// cannot be.
#pragma once

#include "platform/failure.h"

#include <cstddef>
#include <string>

// Game chosen by what the current directory holds: the full game when it is
// there, otherwise the demo (whose presence is not tested).
void choose_game_executable(char *game_executable, std::size_t size);

// What the "Game not started" box says when the game called name could not
// be started, as failure tells: the system's reason why, or, when no program
// of that name was found (step finding), which names were looked for where,
// and what to do.
std::string game_not_started_text(const std::string &name, const Failure &failure);

// Starts the chosen game. When the system will not start it, the player is
// told why in a box, and the result is false.
bool start_game(char *game_executable);
