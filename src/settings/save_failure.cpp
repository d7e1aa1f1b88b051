/*
 * Turns failures into the sentences the player reads when settings cannot be saved. For a failed
 * replacement the failure's step picks the sentence, its what names the file or folder, and its
 * why goes in brackets as given. An empty what stands for the settings file or its folder. When no
 * settings folder is known, the text is built from the platform's base folder and Allegro's
 * organisation and application names instead.
 */
#include "settings/save_failure.h"

#include "platform/files.h"

#include <allegro5/allegro.h>

std::string replace_failure_text(const Failure &failure) {
    switch (failure.step) {
    case Failure::unsafe:
        return "other users could change " + failure.what + " (" + failure.why + ")";
    // Both steps concern a folder, so they share a sentence. save_settings likewise takes an empty
    // what at these steps for the settings folder itself.
    case Failure::entering:
    case Failure::creating:
        return (failure.what.empty() ? "the settings folder" : "the folder " + failure.what) +
               " could not be written to (" + failure.why + ")";
    case Failure::writing:
        return "the new settings could not be written (" + failure.why + ")";
    case Failure::making:
        return "the folder " + failure.what + " could not be made (" + failure.why + ")";
    case Failure::too_long:
        return "the path of the settings file is too long for this system (" + failure.why + ")";
    // A step without a case of its own ends here, so one added to Failure reads as a failed
    // replacement until it gets a case.
    default:
        return (failure.what.empty() ? "the settings file" : "the file " + failure.what) +
               " could not be replaced (" + failure.why + ")";
    }
}

std::string unreadable_file_text(const Failure &failure, bool unread_at_start) {
    // what names the folder on the way that could not be looked into.
    if (unread_at_start)
        return failure.what.empty()
                   ? "the settings file is there, but it could not be read when the launcher "
                     "started (" +
                         failure.why + "), so it was left as it is"
                   : "the folder " + failure.what +
                         " could not be read when the launcher started (" + failure.why +
                         "), so the settings file in it was left as it is";
    return failure.what.empty()
               ? "the settings file is there but could not be read (" + failure.why +
                     "), so it was left as it is"
               : "the folder " + failure.what + " could not be read (" + failure.why + ")";
}

std::string missing_settings_folder_text(bool started) {
    std::string text = "the launcher could not find your settings folder";
    if (!started)
        return text + ", because the game library did not start";
    // Allegro names no settings folder when the folder it belongs in cannot
    // be reached: the player is told which folder that is, where the system
    // names one.
    Failure unreachable;
    // The name and the failure are separate results: a folder can be named and still be
    // unreachable, so each is tested on its own below.
    const std::string base = platform_settings_base_folder(unreachable);
    if (base.empty())
        return text;
    const std::string separator(1, platform_path_separator());
    // A drive's root ends in a separator already.
    const bool ends_in_separator = base.back() == separator[0] || base.back() == '/';
    text += ", " + base + (ends_in_separator ? "" : separator) + al_get_org_name() + separator +
            al_get_app_name();
    if (unreachable.failed())
        text += ", because the folder it belongs in, " + base + ", cannot be reached (" +
                unreachable.why + ")";
    return text;
}
