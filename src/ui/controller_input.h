// The dialog driven by a game controller: its buttons press the keys that
// controller_keys.h names, delivered as the keyboard's are.
#pragma once

// Starts once the dialog is shown.
void start_controller_input();

// Ends it and lets go of every controller, before the game starts.
void stop_controller_input();
