# What every test under Wine needs from its caller: WINEPREFIX, an initialised prefix, and
# DISPLAY, the X server its desktop runs on. Without WINEPREFIX Wine would make a prefix in
# the home folder.
#   cmake -P CheckPrefix.cmake
if("$ENV{WINEPREFIX}" STREQUAL "" OR NOT IS_DIRECTORY "$ENV{WINEPREFIX}/drive_c")
  message(FATAL_ERROR "WINEPREFIX must name an initialised Wine prefix (wine wineboot -i)")
endif()
if("$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "DISPLAY must name the X server of the Wine prefix")
endif()
