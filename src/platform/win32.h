// Shared by the Windows files of the platform layer and their tests.
#pragma once

#include <windows.h>

// The launcher's icon from its own executable's resources, or a null handle
// when the executable carries none.
HICON launcher_icon();

// The same icon at the system's small size (the title bar's), taken from the
// image drawn for that size rather than the big one shrunk.
HICON launcher_small_icon();
