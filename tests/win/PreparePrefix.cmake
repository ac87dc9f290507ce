# Puts into the Wine prefix what the platform tests (tests/platform/WinPlatformTest.cpp)
# expect there: registry values, and copies of the marker program as the programs that the
# tests start. The paths must match the test's.
#   cmake -D WINE=<wine> -D MARKER=<orvanta_marker.exe> -D CURRENT_FOLDER=<the tests' folder>
#         -P PreparePrefix.cmake
# in the prefix that WINEPREFIX names (tests/win/CheckPrefix.cmake has checked it). Running it
# again changes nothing.
cmake_minimum_required(VERSION 3.25)

foreach(name WINE MARKER CURRENT_FOLDER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "PreparePrefix.cmake needs -D ${name}=...")
  endif()
endforeach()
set(drive_c "$ENV{WINEPREFIX}/drive_c")

set(tools "${drive_c}/Program Files/Orvanta Test")
file(MAKE_DIRECTORY "${tools}/MSInfo Dir" "${CURRENT_FOLDER}")
function(plant folder name)
  file(COPY_FILE "${MARKER}" "${folder}/${name}" ONLY_IF_DIFFERENT)
endfunction()
plant("${tools}" tool.exe)
plant("${tools}" "args dump.exe")
plant("${tools}/MSInfo Dir" MSINFO32.EXE)
# Run by anything that splits "C:\Program Files\..." at its first blank.
plant("${drive_c}" Program.exe)
# Run by anything that looks for the editor or the viewer in the current folder.
plant("${CURRENT_FOLDER}" notepad.exe)
plant("${CURRENT_FOLDER}" hh.exe)

function(reg_add key name type data)
  execute_process(COMMAND "${WINE}" reg add "${key}" /v "${name}" /t ${type} /d "${data}" /f
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "wine reg add ${key} /v ${name} failed (${status}): ${errors}")
  endif()
endfunction()
reg_add("HKLM\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO" PATH REG_SZ
        "C:\\Program Files\\Orvanta Test\\tool.exe")
reg_add("HKLM\\SOFTWARE\\Microsoft\\Shared Tools Location" MSINFO REG_SZ
        "C:\\Program Files\\Orvanta Test\\MSInfo Dir")
set(key "HKLM\\SOFTWARE\\Orvanta Test")
reg_add("${key}" Text REG_SZ "text with blanks")
reg_add("${key}" Dword261 REG_DWORD 0x105)
reg_add("${key}" DwordMinusOne REG_DWORD 0xffffffff)
reg_add("${key}" Binary REG_BINARY 0102)
reg_add("${key}" Expand REG_EXPAND_SZ "%SystemRoot%\\notepad.exe")
# Texts of 1023 and of 1100 characters, and 1024 bytes without a NUL.
string(REPEAT y 1023 fits)
string(REPEAT x 1100 too_long)
string(REPEAT ff 1024 full_binary)
reg_add("${key}" Fits REG_SZ "${fits}")
reg_add("${key}" TooLong REG_SZ "${too_long}")
reg_add("${key}" FullBinary REG_BINARY "${full_binary}")
