// The dialog's controls and the settings record, both ways: the record's
// values shown in the controls when the dialog opens, and the controls read
// back into the record's pending values when the player saves.
#pragma once

// "Default" followed by one entry per screen size of the catalogue, in its
// order: entry k stands for display_modes[k - 1].
void fill_mode_choice();

// Sets every control of the dialog from cfg: the screen size's entry when
// the catalogue offers it, "Default" otherwise.
void preset_controls();

// Copies every control into cfg's pending values. "Default", or no entry at
// all, keeps the size the settings already hold, so a size the dialog does
// not offer survives a save.
void read_controls();
