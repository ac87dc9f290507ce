# Registers the test programs with ctest, in one way for the native and the cross build.
#
#   orvanta_test_program(<target> [NAME <test>] [GTEST] [BASE] [STATIC]
#                        [ENVIRONMENT <VAR=value>...] [PROPERTIES <property> <value>...])
#
# Native: a GTEST program is listed case by case (gtest_discover_tests), any other program is
# one test named NAME (the target's name unless given) with ENVIRONMENT.
# Cross-built for Windows: every program is one test, since each start under Wine is costly,
# run by CMAKE_CROSSCOMPILING_EMULATOR (Wine) in the environment below; a QT_X of ENVIRONMENT
# reaches the program as QT_X through Wine's WINEQT_X. BASE marks a program that needs no Qt:
# label "base", so that it runs in a build without the GUI (ctest -L base) and the others
# after the full build (ctest -LE base). A STATIC program, linked statically, gets no DLL
# folders: the programs it starts find nothing of the build's in PATH, as on a user's system.
# PROPERTIES go to the test of either build.
#
# What the caller of ctest provides under Wine: WINEPREFIX, an initialised 64-bit prefix
# (wineboot -i), and DISPLAY, an X server whose display the prefix's desktop keeps. Everything
# else comes from here: the DLL folders (WINEPATH), Qt's plugins and the offscreen platform
# with the build machine's IPA Gothic fonts; the platform tests put their own registry values
# and programs into the prefix (tests/win/PreparePrefix.cmake).

include_guard(GLOBAL)
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(ORVANTA_WINE wine)
    if(NOT ORVANTA_WINE)
      message(FATAL_ERROR "The tests of the cross build run under Wine: wine is missing "
                          "(tools/deps.sh test)")
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${ORVANTA_WINE}")
  endif()

  # Wine's name of a build machine path: drive Z: is the root folder.
  function(orvanta_wine_path out path)
    string(REPLACE "/" "\\" path "Z:${path}")
    set(${out} "${path}" PARENT_SCOPE)
  endfunction()

  # The folders of the DLLs that the programs load: the compiler's runtime, GMP and MPFR, and
  # Qt's (Qt Test among them, which the zip leaves out).
  include(MingwRuntime)
  orvanta_mingw_runtime_dlls(runtime_dlls)
  set(dll_folders "")
  foreach(path IN LISTS runtime_dlls)
    get_filename_component(path "${path}" DIRECTORY)
    get_filename_component(path "${path}" REALPATH)
    list(APPEND dll_folders "${path}")
  endforeach()
  find_package(MPFR REQUIRED)
  foreach(library IN ITEMS "${MPFR_LIBRARY}" "${GMP_LIBRARY}")
    get_filename_component(prefix "${library}" DIRECTORY)
    get_filename_component(prefix "${prefix}/.." REALPATH)
    list(APPEND dll_folders "${prefix}/bin")
  endforeach()
  if(ORVANTA_BUILD_GUI)
    get_filename_component(qt_bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" ABSOLUTE)
    get_filename_component(qt_plugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}" ABSOLUTE)
    list(APPEND dll_folders "${qt_bin}")
  endif()
  list(REMOVE_DUPLICATES dll_folders)

  # Wine passes no QT_* variable to a Windows program; a WINEQT_X arrives as QT_X.
  set(ORVANTA_WINE_ENVIRONMENT "WINEQT_FORCE_STDERR_LOGGING=1")
  if(ORVANTA_BUILD_GUI)
    orvanta_wine_path(plugins "${qt_plugins}")
    find_path(ORVANTA_IPA_GOTHIC ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ORVANTA_IPA_GOTHIC)
      message(FATAL_ERROR "The GUI tests under Wine draw with IPA Gothic: fonts-ipafont-gothic "
                          "is missing")
    endif()
    orvanta_wine_path(fonts "${ORVANTA_IPA_GOTHIC}")
    list(APPEND ORVANTA_WINE_ENVIRONMENT "WINEQT_PLUGIN_PATH=${plugins}"
         "WINEQT_QPA_PLATFORM=offscreen" "WINEQT_QPA_FONTDIR=${fonts}")
  endif()
  # Every test under Wine first checks that its caller gave the prefix and the display.
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/tests/win/CheckPrefix.cmake)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix LABELS base)

  # Last and never again through a list operation, which would split it at its separators.
  set(ORVANTA_WINEPATH "")
  foreach(folder IN LISTS dll_folders)
    orvanta_wine_path(folder "${folder}")
    if(ORVANTA_WINEPATH)
      string(APPEND ORVANTA_WINEPATH "\\;")
    endif()
    string(APPEND ORVANTA_WINEPATH "${folder}")
  endforeach()
endif()

function(orvanta_test_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;BASE;STATIC" "NAME" "ENVIRONMENT;PROPERTIES")
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()

  if(NOT CMAKE_CROSSCOMPILING)
    if(arg_GTEST)
      if(arg_PROPERTIES)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${arg_PROPERTIES})
      else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
      endif()
    else()
      add_test(NAME ${arg_NAME} COMMAND ${target})
      set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}"
                           ${arg_PROPERTIES})
    endif()
    return()
  endif()

  # The program's own settings over the common ones, by name.
  set(environment ${ORVANTA_WINE_ENVIRONMENT})
  foreach(setting IN LISTS arg_ENVIRONMENT)
    string(REGEX REPLACE "^QT_" "WINEQT_" setting "${setting}")
    string(REGEX REPLACE "=.*" "" name "${setting}")
    list(FILTER environment EXCLUDE REGEX "^${name}=")
    list(APPEND environment "${setting}")
  endforeach()
  set(labels "")
  if(arg_BASE)
    set(labels base)
  endif()
  if(NOT arg_STATIC)
    set(environment "${environment};WINEPATH=${ORVANTA_WINEPATH}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${target})
  # The limit of a program under Wine, whichever way ctest is called.
  set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${environment}" LABELS "${labels}"
                       FIXTURES_REQUIRED wine_prefix TIMEOUT 900 ${arg_PROPERTIES})
endfunction()
