// The launcher's icon from its own executable, for the window and the boxes.
// Apart from the toolkit's file, so that the system services' tests load it
// without the toolkit.

#include "platform/win32.h"

HICON launcher_icon() { return LoadIconA(GetModuleHandleA(nullptr), "IDI_ICON"); }

HICON launcher_small_icon() {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "IDI_ICON", IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}
