# The launcher's sources, relative to the top of the tree, in one place: the
# launcher, the benchmark's dialogs (bench/) and the Windows platform layer's
# tests (tests/win32, a build of its own) all take them from here. A new file
# goes into its list and nowhere else.
#
# The platform layer (src/platform/) has a header per concern (process.h,
# files.h, toolkit.h, allegro.h, with failure.h for what they all report)
# and, for each system, a file per concern. They are grouped here by what
# they link: the system services, the files that talk to the toolkit and
# those that talk to Allegro. The benchmark's bare dialog links the first
# two without Allegro, and the Windows tests compile the services without
# either library.

set(launcher_platform_common_sources src/platform/failure.cpp
  src/platform/files_common.cpp)

set(launcher_platform_posix_system_sources src/platform/posix_process.cpp
  src/platform/posix_files.cpp src/platform/posix_safe_path.cpp src/platform/posix_trust.cpp
  src/platform/posix_controller_devices.cpp)
set(launcher_platform_posix_toolkit_sources src/platform/posix_toolkit.cpp
  src/platform/posix_controller.cpp)
set(launcher_platform_posix_allegro_sources src/platform/posix_allegro.cpp)

set(launcher_platform_win32_system_sources src/platform/win32_text.cpp
  src/platform/win32_process.cpp src/platform/win32_files.cpp src/platform/win32_icons.cpp)
set(launcher_platform_win32_toolkit_sources src/platform/win32_toolkit.cpp
  src/platform/win32_controller.cpp)
set(launcher_platform_win32_allegro_sources src/platform/win32_allegro.cpp)

# The dialog as make_window builds it.
set(launcher_window_sources src/ui/window.cpp src/ui/mode_list.cpp src/ui/keyboard_owner.cpp)

# Everything else of the launcher but its main().
set(launcher_core_sources
  src/launcher/display_modes.cpp
  src/launcher/game_start.cpp
  src/launcher/startup.cpp
  src/settings/configuration.cpp
  src/settings/config_file.cpp
  src/settings/config_keys.cpp
  src/settings/encodings.cpp
  src/settings/memory_file.cpp
  src/settings/numbers.cpp
  src/settings/save_failure.cpp
  src/settings/settings_file.cpp
  src/settings/log.cpp
  src/ui/save_and_play.cpp
  src/ui/dialog_settings.cpp
  src/ui/message_box.cpp
  src/ui/controller_keys.cpp
  src/ui/controller_input.cpp
)

set(launcher_main_sources src/launcher/main.cpp)

# launcher_sources(<variable> <group>...): the files of the groups named
# (platform_common, platform_posix_system, window, core...), as full paths
# under <root>.
function(launcher_sources variable root)
  set(files)
  foreach(group ${ARGN})
    if(NOT DEFINED launcher_${group}_sources)
      message(FATAL_ERROR "launcher_sources: no group ${group}")
    endif()
    foreach(file ${launcher_${group}_sources})
      list(APPEND files ${root}/${file})
    endforeach()
  endforeach()
  set(${variable} ${files} PARENT_SCOPE)
endfunction()
