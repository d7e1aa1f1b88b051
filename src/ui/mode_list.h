// The open "Mode:" list: the entries of the choice, under its field.
#pragma once

class Fl_Choice;

// Opens the list of choice's entries under its field, on the dialog's
// monitor (above the field when there is more room there), with the
// current entry picked, and waits until the player picks one (a click,
// Return or Space), which becomes the choice's value, or closes the list
// (Escape, or a click elsewhere). The keys reach every entry: the list
// scrolls when the monitor has too little room for it.
void open_mode_list(Fl_Choice *choice);
