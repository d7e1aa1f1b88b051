// Shared by the Windows files of the platform layer and their tests.
#pragma once

#include <windows.h>

// The launcher's icon from its own executable's resources, or a null handle
// when the executable carries none.
HICON launcher_icon();
