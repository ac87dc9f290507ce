#!/usr/bin/env bash
# Tests the Windows build under Wine, in a fresh prefix inside this run's own
# folder, which is always removed with its wineserver and X server:
#  0. the platform tests, against registry values and programs put into the prefix;
#  1. the core test program with its reference tests, the check of the
#     statically linked FLINT and Arb, and the UI test programs on the
#     offscreen platform;
#  2. the portable zip: exactly the listed files, and its orvanta.exe in a real
#     window on Xvfb, driven with keys and clicks: a value conversion read back
#     through the clipboard, a refusal, its box owned by the window and centred
#     over it, the menu bar, and a rate found in the rate window and copied out
#     by Ctrl+C and by a field's menu; screenshots of the three windows;
#  3. the installer: silent install, the shortcut, a start from the shortcut's
#     folder, the uninstaller entry, and a silent uninstall that leaves nothing;
#  4. the installer with /D= into a folder with a Japanese name, and both
#     wizards under the Japanese locale, page by page, with a picture of each;
#  5. a running copy before the installer and the uninstaller, silent and in
#     the wizards; the folders the install made, and only those, removed; the
#     version records; the readme of a portable program from another folder.
# Usage: tools/win/test.sh [--platform] [build-dir]   (default build/win, made by
#   tools/win/build.sh). --platform runs step 0 only, which needs no more than
#   tools/win/build.sh --no-gui has built.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
platform_only=false
if [ "${1:-}" = --platform ]; then platform_only=true; shift; fi
build=$(cd "${1:-build/win}" && pwd)

for tool in wine wineserver winepath Xvfb xdotool xclip xprop xwd xwdtopnm pnmtopng python3 unzip; do
  command -v "$tool" >/dev/null || { echo "win-test: $tool is missing (tools/deps.sh test)" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$build/orvanta-$version-win64.zip
setup=$build/orvanta-$version-setup.exe
platform_tests=$build/orvanta_platform_tests.exe
[ -f "$platform_tests" ] || { echo "win-test: build $build first (tools/win/build.sh)" >&2; exit 1; }
if ! $platform_only; then
  [ -f "$zip" ] && [ -f "$setup" ] || { echo "win-test: build $build first (tools/win/build.sh)" >&2; exit 1; }
  qt=$(tools/win/qt.sh)
fi

work=$(mktemp -d "$build/wine-run.XXXXXX")
shots=$build/screenshots
mkdir -p "$shots"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts, no menu entries in the home folder, and no debugger:
# a crash ends the program at once and fails its test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
unset WAYLAND_DISPLAY WINEPATH
xvfb_pid=""
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "win-test: FAILED: $*" >&2
  [ -z "${DISPLAY:-}" ] || xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$shots/failure.png" || true
  exit 1
}
now() { date +%s%N; }
took() { local ms=$((($(now) - $1) / 1000000)); printf '%d.%d s' $((ms / 1000)) $((ms % 1000 / 100)); }

# The X server comes first: Wine's desktop process, started by wineboot, keeps
# the display it found for the whole prefix session.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")

t=$(now)
wine wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot"; }
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
  >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
echo "win-test: fresh prefix ($(took "$t"))"

# --- 0. The platform tests ---
# The programs that they start are copies of one marker program. The paths
# must match tests/platform/WinPlatformTest.cpp.
t=$(now)
drive_c=$WINEPREFIX/drive_c
tools="$drive_c/Program Files/Orvanta Test"
mkdir -p "$tools/MSInfo Dir" "$work/cwd"
marker=$build/orvanta_marker.exe
cp "$marker" "$tools/tool.exe"
cp "$marker" "$tools/args dump.exe"
cp "$marker" "$tools/MSInfo Dir/MSINFO32.EXE"
# Run by anything that splits "C:\Program Files\..." at its first blank.
cp "$marker" "$drive_c/Program.exe"
# Run by anything that looks for the editor or the viewer in the current folder.
cp "$marker" "$work/cwd/notepad.exe"
cp "$marker" "$work/cwd/hh.exe"
repeat() { local text=""; for ((i = 0; i < $2; i++)); do text+=$1; done; printf '%s' "$text"; }
reg_add() { wine reg add "$@" /f >/dev/null; }
reg_add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
  /d 'C:\Program Files\Orvanta Test\tool.exe'
reg_add 'HKLM\SOFTWARE\Microsoft\Shared Tools Location' /v MSINFO /t REG_SZ \
  /d 'C:\Program Files\Orvanta Test\MSInfo Dir'
test_key='HKLM\SOFTWARE\Orvanta Test'
reg_add "$test_key" /v Text /t REG_SZ /d 'text with blanks'
reg_add "$test_key" /v Dword261 /t REG_DWORD /d 0x105
reg_add "$test_key" /v DwordMinusOne /t REG_DWORD /d 0xffffffff
reg_add "$test_key" /v Binary /t REG_BINARY /d 0102
reg_add "$test_key" /v Expand /t REG_EXPAND_SZ /d '%SystemRoot%\notepad.exe'
reg_add "$test_key" /v Fits /t REG_SZ /d "$(repeat y 1023)"
reg_add "$test_key" /v TooLong /t REG_SZ /d "$(repeat x 1100)"
reg_add "$test_key" /v FullBinary /t REG_BINARY /d "$(repeat ff 1024)"
if (cd "$work/cwd" && timeout 300 wine "$platform_tests" >"$work/platform.log" 2>&1); then
  echo "win-test: orvanta_platform_tests: $(grep -a "PASSED" "$work/platform.log" | tr -d "\r") ($(took "$t"))"
else
  tail -n 60 "$work/platform.log" >&2
  fail "orvanta_platform_tests under Wine"
fi
$platform_only && exit 0

# --- The zip: exactly the listed files ---
unzip -q "$zip" -d "$work/zip"
app_dir=$work/zip/orvanta-$version-win64
(cd "$app_dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/zip-files.txt"
LC_ALL=C sort "$source_dir/tests/win/zip-contents.txt" >"$work/zip-expected.txt"
diff -u "$work/zip-expected.txt" "$work/zip-files.txt" || fail "the zip does not hold exactly the listed files"
echo "win-test: the zip holds the $(wc -l <"$work/zip-files.txt") listed files"

# --- 1. Test programs on the offscreen platform ---
# Wine passes no QT_* variable to a Windows program; WINEQT_* arrive as QT_*.
# The shipped DLLs come from the unpacked zip, Qt Test and the offscreen
# plugin from the Qt prefix. The test data paths are Unix paths, which Wine
# resolves on drive Z:, the drive of the current folder.
t=$(now)
# Qt's Japanese texts beside the test programs, where the program finds them.
rm -rf "$build/translations"
cp -r "$app_dir/translations" "$build/translations"
# The environment of a test program on the offscreen platform, for a subshell.
offscreen_env() {
  export WINEPATH="$(winepath -w "$app_dir");$(winepath -w "$qt/bin")"
  export WINEQT_PLUGIN_PATH=$(winepath -w "$qt/plugins")
  export WINEQT_QPA_PLATFORM=offscreen
  export WINEQT_QPA_FONTDIR=$(winepath -w /usr/share/fonts/opentype/ipafont-gothic)
  export WINEQT_FORCE_STDERR_LOGGING=1
  cd "$work"
}
(
  offscreen_env
  for test in orvanta_core_tests ExactLibrariesTest orvanta_help_tests CalculationWindowsTest \
    LayoutTest MenuBarTest WindowPixelsTest PicturesTest ConceptPictureTest AccessibilityTest CashFlowWindowTest \
    KeyboardTest HighDpiTest HelpWindowsTest AboutWindowTest RateWindowTest \
    SoakTest TranslationTest DesktopTest LifetimeTest ClipboardTest MessageOwnerTest; do
    s=$(now)
    if timeout 900 wine "$build/$test.exe" >"$work/$test.log" 2>&1; then
      echo "win-test: $test passed ($(took "$s"))"
    else
      tail -n 60 "$work/$test.log" >&2
      fail "$test under Wine"
    fi
  done
  # The reference tests decide Windows' own cases too: they must have run,
  # none skipped, and their tallies show what is left undecided here.
  log=$work/orvanta_core_tests.log
  for suite in ExactReference RateReference; do
    grep -aq "^\[       OK \] $suite\." "$log" || fail "orvanta_core_tests ran no $suite test under Wine"
  done
  ! grep -aq '^\[  SKIPPED \]' "$log" || fail "orvanta_core_tests skipped tests under Wine"
  grep -a ' cases, .* undecided' "$log" | tr -d '\r' | sed 's/^/win-test: reference under Wine: /' || true
)
echo "win-test: test programs under Wine ($(took "$t"))"

# --- Bold at 96 and 192 dpi ---
# The bold captions against the same captions in regular, drawn by Qt's FreeType
# engine (the offscreen platform's, as on Linux) with the process at the scale of a
# 96 and of a 192 dpi screen; each run also draws the captions at device pixel
# ratios of 1, 1.25, 1.5 and 2.
t=$(now)
(
  offscreen_env
  for dpi in 96 192; do
    if WINEQT_SCALE_FACTOR=$((dpi / 96)) timeout 900 wine "$build/BoldTextTest.exe" \
      >"$work/BoldTextTest-$dpi.log" 2>&1; then
      echo "win-test: BoldTextTest at $dpi dpi passed"
    else
      tail -n 60 "$work/BoldTextTest-$dpi.log" >&2
      fail "BoldTextTest at $dpi dpi under Wine"
    fi
  done
)
echo "win-test: bold at 96 and 192 dpi ($(took "$t"))"

# --- 2. The real program in a real window ---
# Positions come from the build's WindowPixels.h, written from the layout
# tables: control centres relative to the window's inside, the main window's
# menu bar included, which is the X window: there is no window manager. Under
# Wine the program answers slowly on a busy machine, so every step waits for
# what it expects to see, up to a limit.
window() { timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | tail -n 1; }
gone() {
  for _ in $(seq 120); do xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0; sleep 0.25; done
  return 1
}
ended() { for _ in $(seq 120); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.25; done; return 1; }
# A click in window $1 at "X Y" ($2).
click() { local x y; read -r x y <<<"$2"; xdotool mousemove --window "$1" "$x" "$y" click 1; }
# Wine sends the keys to the window it holds active, which the X focus alone
# does not change without a window manager; a click on the window's bare
# bottom-left corner makes it active, as a user's click would.
activate() {
  local height
  height=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$1" 2 $((height - 2)) click 1
  sleep 0.5
}
image() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null; }
# The pictures a window shows over 2.5 s (a blinking caret gives two).
pictures() { for _ in $(seq 10); do image "$1" | md5sum; sleep 0.25; done | sort -u | tr '\n' ' '; }
# Saves the window's picture once it shows none of the pictures $2 and has
# shown no new one for 3 s.
shot() {
  local seen=" " sum quiet=0
  for _ in $(seq 240); do
    sum=$(image "$1" | md5sum)
    if [[ $2 == *"$sum"* ]]; then
      quiet=0
    elif [[ $seen == *"$sum"* ]]; then
      quiet=$((quiet + 1))
      [ "$quiet" -lt 12 ] || { image "$1" | pnmtopng >"$3"; return 0; }
    else
      seen+="$sum "
      quiet=0
    fi
    sleep 0.25
  done
  return 1
}
# Copies with the given keys until the clipboard holds text that matches the
# pattern $1, and prints it.
copied() {
  local pattern=$1 text=""
  shift
  printf '' | xclip -selection clipboard
  for _ in $(seq 30); do
    xdotool key "$@"
    sleep 0.5
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    # shellcheck disable=SC2053
    [[ $text == $pattern ]] && break
  done
  printf '%s' "$text"
}

source "$source_dir/tools/window-pixels.sh"
pixels=$build/generated/WindowPixels.h
at_close=$(control_centre "$pixels" frmValue cmdClose) || fail "no place for 閉じる"
at_given_s=$(control_centre "$pixels" frmForm1 optS) || fail "no place for 終価"
at_ok=$(control_centre "$pixels" frmForm1 cmdOK) || fail "no place for OK"
at_s=$(control_centre "$pixels" frmValue txtS) || fail "no place for txtS"
at_end=$(control_centre "$pixels" frmForm1 cmdEnd) || fail "no place for 終了"
at_picture=$(control_centre "$pixels" frmForm1 picConcept) || fail "no place for 概念図"

t=$(now)
(cd "$app_dir" && exec wine orvanta.exe >"$work/orvanta.log" 2>&1) &
app_pid=$!
main=$(window Orvanta) || fail "no main window"
shot "$main" "" "$shots/main-window.png" || fail "the main window does not settle"
# The focus is on the first mode button at start; Enter presses OK, the
# default button.
xdotool windowfocus --sync "$main"
xdotool key Return
value=$(window 価値変換) || fail "OK opened no value conversion window"
before=$(pictures "$value")
# The present value field has the focus; 計　算 is the default button.
xdotool windowfocus --sync "$value"
xdotool key ctrl+a
xdotool type --delay 40 100
xdotool key Return
shot "$value" "$before" "$shots/value-window.png" || fail "計　算 changed nothing"
# The results are in disabled fields. Read S back as a user would: close the
# window, make 終価 the given value, reopen it and copy the now enabled field.
click "$value" "$at_close"                  # 閉じる
gone 価値変換 || fail "閉じる left the window open"
click "$main" "$at_given_s"                 # 基準価値: 終価
sleep 1
click "$main" "$at_ok"                      # OK
value=$(window 価値変換) || fail "no value conversion window"
sleep 1
click "$value" "$at_s"                      # txtS
# 100 at 3 % over 10 periods: S = 100 * 1.03^10 = 134.39163..., 7 digits shown.
got=$(copied '134.3916' ctrl+a ctrl+c)
[ "$got" = "134.3916" ] || fail "the value conversion gave S = '$got', not 134.3916"
echo "win-test: value conversion in the real window: S = $got"
# A negative future value is refused with the field's message; the message
# box copies its text with Ctrl+C.
xdotool key ctrl+a
xdotool type --delay 40 -- -5
xdotool key Return
box=$(window Error) || fail "no message box for S = -5"
xdotool windowfocus --sync "$box"
got=$(copied '*終価が不正です。*' ctrl+c)
[[ $got == *終価が不正です。* ]] || fail "no refusal of S = -5, the box says: '$got'"
echo "win-test: refusal in the real window: 終価が不正です。"
xdotool key Return
gone Error || fail "the message box does not close"

# --- 2, a message box belongs to its window ---
# The refusal once more: its box is owned by the value conversion window, which
# Wine marks as transient for that window's X window (and keeps off a taskbar),
# and it stands centred over that window. Qt centres the box's inside on the
# window's inside, so their frames' caption bars may part the two centres by
# up to a caption's height; an unowned box would stand at the screen's centre.
activate "$value"
xdotool key ctrl+a
xdotool type --delay 40 -- -5
xdotool key Return
box=$(window Error) || fail "no message box for S = -5 the second time"
owner=$(xprop -id "$box" WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p')
[ -n "$owner" ] && [ $((owner)) -eq $((value)) ] ||
  fail "the message box is not owned by the value conversion window ($value): WM_TRANSIENT_FOR '$owner'"
centre() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
read -r box_x box_y <<<"$(centre "$box")"
read -r value_x value_y <<<"$(centre "$value")"
off_x=$((box_x - value_x)) off_y=$((box_y - value_y))
[ "${off_x#-}" -le 24 ] && [ "${off_y#-}" -le 24 ] ||
  fail "the message box is not centred over its window: ($off_x, $off_y) from its centre"
echo "win-test: a message box over its window: owned by it, its centre ($off_x, $off_y) from the window's"
xdotool key Return
gone Error || fail "the owned message box does not close"
# --- end of the owned message box ---
# The menu bar by the keyboard alone: Alt+H, then A, opens the About window.
# The value conversion window was the active one until now.
activate "$main"
xdotool key alt+h
sleep 1
xdotool key a
about=$(window 'Orvantaのﾊﾞｰｼﾞｮﾝ情報') || fail "Alt+H A opened no About window"
xdotool windowfocus --sync "$about"
xdotool key Escape
gone 'Orvantaのﾊﾞｰｼﾞｮﾝ情報' || fail "Esc left the About window open"
echo "win-test: the menu bar in the real window: Alt+H A"

# --- 2, the rate window: opened by the keyboard, results read back ---
# 100 becomes 200 in 10 periods at i = 2^(1/10) - 1 = 0.0717734625..., shown as
# 0.07177346; 等価 期末 payments that repay 100 at that rate as stored are
# 14.354692..., shown as 14.35469.
rate_t=$(now)
at_rate_ps=$(control_centre "$pixels" frmRate optPS) || fail "no place for 現価と終価"
at_rate_n=$(control_centre "$pixels" frmRate txtn) || fail "no place for the rate window's txtn"
at_rate_i=$(control_centre "$pixels" frmRate txti) || fail "no place for txti"
activate "$main"
xdotool key alt+c
sleep 1
xdotool key r
rate=$(window 利率) || fail "Alt+C R opened no rate window"
xdotool windowfocus --sync "$rate"
click "$rate" "$at_rate_ps"                 # 既知の価値: 現価と終価
sleep 1
for given in "txtP 100" "txtS 200" "txtn 10"; do
  read -r field text <<<"$given"
  at=$(control_centre "$pixels" frmRate "$field") || fail "no place for $field"
  click "$rate" "$at"
  xdotool key ctrl+a
  xdotool type --delay 40 "$text"
done
before=$(pictures "$rate")
xdotool key Return                          # 計　算, the default button
shot "$rate" "$before" "$shots/rate-window.png" || fail "計　算 changed nothing in the rate window"
# Ctrl+C with nothing selected copies the whole block; a click in the field
# leaves nothing selected. Wine hands the block to X with LF line ends.
click "$rate" "$at_rate_n"
got=$(copied '*利率（i）*' ctrl+c | tr -d '\r')
want=$'利率\t等価・期末・現価と終価\n現価（P）\t100\n年価（M）\t14.35469\n終価（S）\t200\n利率（i）\t0.07177346\n期間（n）\t10'
[ "$got" = "$want" ] || fail "the rate window copied the block '$got', not '$want'"
echo "win-test: the rate window in the real window: i = 0.07177346, M = 14.35469, copied by Ctrl+C"
# The rate is a read-only field: a click reaches it, Ctrl+A selects its text
# and Ctrl+C copies the selection alone.
click "$rate" "$at_rate_i"
xdotool key ctrl+a
got=$(copied '0.07177346' ctrl+c)
[ "$got" = "0.07177346" ] || fail "Ctrl+C in txti copied '$got', not 0.07177346"
echo "win-test: the rate window in the real window: the read-only txti copies $got"
at=$(control_centre "$pixels" frmRate cmdClose) || fail "no place for the rate window's 閉じる"
click "$rate" "$at"                         # 閉じる
gone 利率 || fail "閉じる left the rate window open"
echo "win-test: the rate window in the real window ($(took "$rate_t"))"
# --- end of the rate window ---
click "$main" "$at_end"                     # 終了
ended "$app_pid" || fail "終了 did not end the program"
wait "$app_pid" || true
app_pid=""
echo "win-test: the real window ($(took "$t"))"

# --- The explanation document beside a portable program ---
# The zip unpacked into a folder with blanks and Japanese characters, and the
# program started from another folder: 解　説 must hand hh.exe the address of
# the orvanta.pdf beside the program, made by Windows (no UTF-8 escapes, which
# hh.exe would read in the ANSI code page). A recorder takes hh.exe's place
# and writes down the command line it gets; the originals come back after.
# document_beside_a_portable_program BUTTON CAPTION OPENER ARGUMENTS WHAT: the
# help window's BUTTON (its CAPTION) must start the system's OPENER with
# ARGUMENTS after its quoted path; WHAT names the document in the messages.
portable='C:\ポータブル 版\計算 ツール'
document_beside_a_portable_program() {
  local t drive_c=$WINEPREFIX/drive_c folder opener line pid main help
  local -a openers=()
  t=$(now)
  folder=$drive_c/ポータブル\ 版/計算\ ツール
  mkdir -p "$folder"
  cp -r "$app_dir/." "$folder/"
  for opener in "$drive_c/windows/system32/$3" "$drive_c/windows/$3"; do
    [ -f "$opener" ] || continue
    mv "$opener" "$opener.orig"
    cp "$build/orvanta_record_command_line.exe" "$opener"
    openers+=("$opener")
  done
  [ "${#openers[@]}" -gt 0 ] || fail "the prefix has no $3 to stand in for"
  [ ! -e "$work/orvanta.txt" ] && [ ! -e "$work/orvanta.pdf" ] || fail "the other folder holds a document"
  # In the system folder Wine runs its own programs before a file put there,
  # unless told otherwise; the program's children inherit that.
  (cd "$work" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$3=n" exec wine "$portable\\orvanta.exe" \
    >"$work/portable-$1.log" 2>&1) &
  pid=$!
  app_pid=$pid
  main=$(window Orvanta) || fail "the portable program shows no window"
  sleep 1
  click "$main" "$(control_centre "$pixels" frmForm1 cmdHelp)"     # ヘルプ
  help=$(window ヘルプ) || fail "ヘルプ opened no help window"
  sleep 1
  click "$help" "$(control_centre "$pixels" frmHelp "$1")"
  for _ in $(seq 120); do
    line=$(for opener in "${openers[@]}"; do [ ! -f "$opener.log" ] || head -n 1 "$opener.log"; done | tr -d '\r')
    [ -z "$line" ] || break
    sleep 0.25
  done
  [[ $line == '"C:\windows\'*"$3\" $4" ]] ||
    fail "$2 from $portable handed $3 '$line', not the $5 beside the program"
  echo "win-test: $2 from $portable hands $3: ${line#* }"
  # The help window lies over the main window's 終了: it goes first.
  click "$help" "$(control_centre "$pixels" frmHelp cmdClose)"     # 閉じる
  gone ヘルプ || fail "閉じる left the help window open"
  # On a loaded machine Wine may give the main window a new X window as the
  # help window goes, and a click can land before the window takes clicks
  # again: find it afresh, and click once more if the program is still there.
  for _ in 1 2 3; do
    main=$(window Orvanta) || break
    click "$main" "$at_end" 2>/dev/null || true      # 終了
    ended "$pid" && break
  done
  ended "$pid" || fail "the portable program did not end"
  wait "$pid" || true
  app_pid=""
  for opener in "${openers[@]}"; do
    rm -f "$opener.log"
    mv "$opener.orig" "$opener"
  done
  rm -rf "$drive_c/ポータブル 版"
  echo "win-test: the $5 beside a portable program ($(took "$t"))"
}
document_beside_a_portable_program cmdExplan 解　説 hh.exe \
  'file:///C:/ポータブル%20版/計算%20ツール/orvanta.pdf' "explanation document"

# --- 3. The installer ---
t=$(now)
drive_c=$WINEPREFIX/drive_c
snapshot() { (cd "$drive_c" && find . ! -ipath '*/temp/*' ! -ipath '*/temp' | LC_ALL=C sort); }
snapshot >"$work/before.txt"
wine "$setup" /S
wineserver -w
inst=$drive_c/Program\ Files/Orvanta
[ -f "$inst/orvanta.exe" ] || fail "the installer installed no orvanta.exe"
(cd "$inst" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed.txt"
(cat "$work/zip-expected.txt"; echo uninstall.exe) | LC_ALL=C sort >"$work/installed-expected.txt"
diff -u "$work/installed-expected.txt" "$work/installed.txt" || fail "the installed files differ"

# The help's explanation button opens the address the program was built with:
# it must name the document that the installer put beside it.
address=$(grep -o 'file:///[^"]*/orvanta\.pdf' "$build/generated/BuildInfo.h" | head -n 1 || true)
pdf=${address#file:///}
pdf=${pdf//%20/ }
[ -n "$address" ] && [ -f "$(winepath -u "$pdf" 2>/dev/null)" ] ||
  fail "the explanation address '$address' names no installed document"
echo "win-test: the explanation address names the installed document: $address"

lnk=$(find "$drive_c" -iname 'Orvanta.lnk' | head -n 1)
case "$lnk" in */Start\ Menu/Programs/Orvanta.lnk) ;; *) fail "no Start-menu shortcut ($lnk)" ;; esac
python3 "$source_dir/tests/win/lnk.py" "$lnk" >"$work/lnk.txt"
grep -qx 'target=C:\\Program Files\\Orvanta\\orvanta.exe' "$work/lnk.txt" ||
  { cat "$work/lnk.txt" >&2; fail "the shortcut's target"; }
grep -qx 'workdir=C:\\Program Files\\Orvanta' "$work/lnk.txt" ||
  { cat "$work/lnk.txt" >&2; fail "the shortcut's working folder"; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta'
wine reg query "$key" >"$work/uninstall-key.txt" 2>&1 || fail "no uninstaller entry"
for entry in 'DisplayName REG_SZ Orvanta' "DisplayVersion REG_SZ $version" \
  'Publisher REG_SZ Orvanta developers' \
  'UninstallString REG_SZ "C:\Program Files\Orvanta\uninstall.exe"'; do
  tr -s ' \t\r' ' ' <"$work/uninstall-key.txt" | grep -qF " $entry" ||
    { cat "$work/uninstall-key.txt" >&2; fail "uninstaller entry lacks: $entry"; }
done

# Started as the shortcut starts it: from its working folder.
(cd "$inst" && exec wine 'C:\Program Files\Orvanta\orvanta.exe' >"$work/installed.log" 2>&1) &
app_pid=$!
sleep 3
kill -0 "$app_pid" 2>/dev/null || { cat "$work/installed.log" >&2; fail "the installed program ended within 3 s"; }
main=$(window Orvanta) || fail "the installed program shows no window"
# Ended through its menu: Alt+C, then X.
click "$main" "$at_picture"                 # 概念図
sleep 1
xdotool windowfocus --sync "$main"
xdotool key alt+c
sleep 1
xdotool key x
ended "$app_pid" || fail "the installed program did not end by Alt+C X"
wait "$app_pid" || true
app_pid=""

wine "$inst/uninstall.exe" /S
wineserver -w
# The uninstaller runs from a copy in the temporary folder, which may take a moment.
for _ in $(seq 50); do [ -e "$inst" ] || break; sleep 0.2; done
[ -e "$inst" ] && fail "the install folder is still there: $(ls -A "$inst")"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller entry is still there"
snapshot >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" || fail "the uninstaller left files behind"
echo "win-test: installer and uninstaller ($(took "$t"))"

# --- 4. The installer: another folder with /D=, and its wizard ---
# After the silent install above, each of these starts from the same bare
# prefix and must leave it as bare again. Both run as a Japanese user's would,
# under the Japanese locale, made here without touching the system's.
for tool in localedef iconv pamcut pamtopnm pgrep; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/deps.sh test)"
done
mkdir -p "$work/locale"
localedef -i ja_JP -c -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
  [ -f "$work/locale/ja_JP.UTF-8/LC_CTYPE" ] || fail "no Japanese locale (Debian's locales)"
ja() { LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL='' "$@"; }
bare() {
  snapshot >"$work/after.txt"
  diff -u "$work/before.txt" "$work/after.txt" || fail "$1 left files behind"
  wine reg query "$key" >/dev/null 2>&1 && fail "$1 left the uninstaller entry"
  return 0
}
# The uninstall entry as text: reg query writes in the console's code page,
# reg export in UTF-16, which keeps the folder's Japanese name.
entry() {
  rm -f "$work/entry.reg"
  wine reg export "$key" "$(winepath -w "$work/entry.reg")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$work/entry.reg" | tr -d '\r'
}

# /D= is the rest of the command line, unquoted even with a blank in it, as
# cmd passes it on: wine itself would quote an argument with a blank, and NSIS
# ignores a quoted /D=. Wine writes the shortcut's target in the ANSI code page
# only, Japanese's cp932 here.
installer_other_folder() {
  local dir='C:\計算 ツール' unix=$drive_c/計算\ ツール
  ja wine cmd /c "$(winepath -w "$setup") /S /D=$dir"
  wineserver -w
  [ -f "$unix/orvanta.exe" ] || fail "/D=$dir installed no orvanta.exe there"
  [ -e "$inst" ] && fail "/D=$dir installed into $inst too"
  (cd "$unix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed.txt"
  diff -u "$work/installed-expected.txt" "$work/installed.txt" || fail "the files installed with /D= differ"
  lnk=$(find "$drive_c" -iname 'Orvanta.lnk' | head -n 1)
  [ -n "$lnk" ] || fail "no Start-menu shortcut after /D="
  python3 "$source_dir/tests/win/lnk.py" "$lnk" cp932 >"$work/lnk.txt"
  grep -qxF "target=$dir\\orvanta.exe" "$work/lnk.txt" ||
    { cat "$work/lnk.txt" >&2; fail "the shortcut's target after /D="; }
  grep -qxF "workdir=$dir" "$work/lnk.txt" ||
    { cat "$work/lnk.txt" >&2; fail "the shortcut's working folder after /D="; }
  entry >"$work/entry.txt" || fail "no uninstaller entry after /D="
  grep -qxF '"InstallLocation"="'"${dir//\\/\\\\}"'"' "$work/entry.txt" &&
    grep -qxF '"UninstallString"="\"'"${dir//\\/\\\\}"'\\uninstall.exe\""' "$work/entry.txt" ||
    { cat "$work/entry.txt" >&2; fail "the uninstaller entry does not name $dir"; }
  wine "$dir\\uninstall.exe" /S
  wineserver -w
  for _ in $(seq 50); do [ -e "$unix" ] || break; sleep 0.2; done
  [ -e "$unix" ] && fail "the folder of /D= is still there: $(ls -A "$unix")"
  bare "the uninstall from the folder of /D="
  echo "win-test: /D=$dir: the files, the shortcut and the entry there, and nothing left after the uninstall"
}

# A pixel of the window, "r g b": the welcome and the finish pages show the
# same picture on the left, the other pages do not.
pixel() { image "$1" | pamcut -left "$2" -top "$3" -width 1 -height 1 | pamtopnm -plain | tail -n 1; }
side() {
  local want=$2
  for _ in $(seq 240); do [ "$(pixel "$1" 20 150)" = "$want" ] && return 0; sleep 0.25; done
  return 1
}
# The program started by the finish page, if it runs in this prefix.
started() {
  local pid
  for pid in $(pgrep -f 'orvanta\.exe' || true); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && { echo "$pid"; return 0; }
  done
  return 1
}
# The wizard as a Japanese Windows user meets it: under the Japanese locale,
# with IPA P Gothic for the ＭＳ Ｐゴシック that NSIS's Japanese texts ask for.
# Wine has no such font and otherwise falls back to the fixed-pitch IPA Gothic,
# in which some button captions do not fit. Enter on every page takes the
# default button: 次へ, インストール, 完了 with "Orvanta を起動する" checked.
# Modern UI pages but the first add a blank to the window title.
installer_wizard() {
  local fonts='HKCU\Software\Wine\Fonts\Replacements' wizard picture before pid cwd
  wine reg add "$fonts" /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f >/dev/null

  (ja wine "$setup" >"$work/setup.log" 2>&1) &
  wizard=$(window "Orvanta $version セットアップ ?") || fail "no installer window titled 'Orvanta $version セットアップ'"
  shot "$wizard" "" "$shots/installer-welcome.png" || fail "the welcome page does not settle"
  picture=$(pixel "$wizard" 20 150)
  before=$(pictures "$wizard")
  xdotool windowfocus --sync "$wizard"
  xdotool key Return                         # 次へ
  shot "$wizard" "$before" "$shots/installer-folder.png" || fail "次へ showed no folder page"
  [ "$(pixel "$wizard" 20 150)" != "$picture" ] || fail "次へ stayed on the welcome page"
  xdotool key Return                         # インストール
  side "$wizard" "$picture" || fail "the installer reached no finish page"
  [ -f "$inst/uninstall.exe" ] || fail "the wizard installed nothing into $inst"
  shot "$wizard" "" "$shots/installer-finish.png" || fail "the finish page does not settle"
  xdotool key Return                         # 完了
  main=$(window Orvanta) || fail "the finish page started no program"
  pid=$(started) || fail "the finish page started no orvanta.exe"
  cwd=$(readlink "/proc/$pid/cwd")
  [ "$cwd" = "$inst" ] || fail "the finish page started the program in '$cwd', not in $inst"
  echo "win-test: the wizard in Japanese installed, and its finish page started the program in the install folder"
  click "$main" "$at_end"                    # 終了
  for _ in $(seq 120); do started >/dev/null || break; sleep 0.25; done
  started >/dev/null && fail "the program started by the finish page did not end"

  (ja wine "$inst/uninstall.exe" >"$work/uninstall.log" 2>&1) &
  wizard=$(window "Orvanta $version アンインストール ?") ||
    fail "no uninstaller window titled 'Orvanta $version アンインストール'"
  shot "$wizard" "" "$shots/uninstaller-confirm.png" || fail "the uninstaller's first page does not settle"
  xdotool windowfocus --sync "$wizard"
  xdotool key Return                         # アンインストール
  side "$wizard" "$picture" || fail "the uninstaller reached no finish page"
  shot "$wizard" "" "$shots/uninstaller-finish.png" || fail "the uninstaller's finish page does not settle"
  xdotool key Return                         # 完了
  gone "Orvanta $version アンインストール ?" || fail "完了 left the uninstaller open"
  wineserver -w
  for _ in $(seq 50); do [ -e "$inst" ] || break; sleep 0.2; done
  [ -e "$inst" ] && fail "the install folder is still there after the uninstaller's wizard: $(ls -A "$inst")"
  bare "the uninstaller's wizard"
  wine reg delete "$fonts" /f >/dev/null 2>&1 || true
  echo "win-test: the uninstaller's wizard in Japanese removed everything"
}

t=$(now)
installer_other_folder
installer_wizard
echo "win-test: /D= and the wizards ($(took "$t"))"

# ===== 5. A running copy, the folders the install makes, the version records,
# and the readme of a portable program started from another folder =====
# Each starts from the bare prefix and leaves it bare again.

# Whether a process of this prefix runs with a command line that matches $1.
running_here() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && return 0
  done
  return 1
}
# The texts of the message boxes in a log of WINEDEBUG=+msgbox, one a line:
# Wine writes each character outside ASCII as \ and four hex digits.
box_texts() {
  python3 -c '
import re, sys
for line in open(sys.argv[1], encoding="latin-1"):
    m = re.search(r"MSGBOX_OnInit L\"(.*)\"\s*$", line)
    if m:
        print(re.sub(r"\\([0-9a-f]{4})", lambda x: chr(int(x.group(1), 16)), m.group(1)))
' "$1"
}
# Waits until the log $1 shows $2 message boxes.
boxes() { for _ in $(seq 240); do [ "$(box_texts "$1" | wc -l)" -ge "$2" ] && return 0; sleep 0.25; done; return 1; }

# CompanyName and LegalCopyright of the program and of the installer: the
# publisher of the uninstall entry, and the copyright that About shows.
version_records() {
  local copyright want got file
  copyright=$(sed -n 's/^inline constexpr const char\* kCopyright = "\(.*\)";$/\1/p' "$build/generated/BuildInfo.h")
  [ -n "$copyright" ] || fail "no copyright text in the build's BuildInfo.h"
  want=$'CompanyName=Orvanta developers\nLegalCopyright='"$copyright"
  for file in "$app_dir/orvanta.exe" "$setup"; do
    got=$(wine "$build/orvanta_version_record.exe" "$(winepath -w "$file")" CompanyName LegalCopyright | tr -d '\r') ||
      fail "the version record of $(basename "$file") lacks a field: '$got'"
    [ "$got" = "$want" ] || fail "the version record of $(basename "$file") says '$got', not '$want'"
  done
  echo "win-test: the version records of orvanta.exe and the installer: Orvanta developers, $copyright"
}

# While the installed program runs, neither a silent nor a wizard's install or
# uninstall changes a file or the entry: /S ends with 2, キャンセル with 1, and
# 再試行 asks again until the program has ended, then goes on.
running_copy() {
  local t pid status log want='Orvanta が実行中です。終了してから続けてください。' wizard
  t=$(now)
  wine "$setup" /S
  wineserver -w
  [ -f "$inst/orvanta.exe" ] || fail "the installer installed no orvanta.exe"
  # Every installed file with its checksum, and the entry: what must stay as it is.
  install_state() { (cd "$inst" && find . -type f -exec md5sum {} + | LC_ALL=C sort) && entry; }
  install_state >"$work/state-before.txt" || fail "no uninstaller entry"
  unchanged() {
    install_state >"$work/state-after.txt" 2>&1
    diff -u "$work/state-before.txt" "$work/state-after.txt" || fail "$1 changed the install"
  }
  (cd "$inst" && exec wine 'C:\Program Files\Orvanta\orvanta.exe' >"$work/running.log" 2>&1) &
  pid=$!
  app_pid=$pid
  main=$(window Orvanta) || fail "the installed program shows no window"

  if wine "$setup" /S; then status=0; else status=$?; fi
  [ "$status" = 2 ] || fail "a silent install over a running copy ended with $status, not 2"
  unchanged "a silent install over a running copy"
  # A plain uninstall.exe hands over to a copy of itself in the temporary
  # folder and ends at once; _?= runs it in place, with the uninstall's own
  # exit code. The folder is two arguments, which wine passes on unquoted.
  if wine "$inst/uninstall.exe" /S '_?=C:\Program' 'Files\Orvanta'; then status=0; else status=$?; fi
  [ "$status" = 2 ] || fail "a silent uninstall with _?= beside a running copy ended with $status, not 2"
  wine "$inst/uninstall.exe" /S
  for _ in $(seq 120); do running_here '~nsu' || break; sleep 0.25; done
  running_here '~nsu' && fail "the uninstaller's copy did not end"
  unchanged "a silent uninstall beside a running copy"
  echo "win-test: a running copy: /S install and uninstall end with 2 and change nothing"

  # The wizard's installer: the box before any page, 再試行 (Enter, the default
  # button) asks again, キャンセル (Esc) ends it with 1.
  log=$work/setup-running.log
  (
    export WINEDEBUG=+msgbox
    if ja wine "$setup" >"$log" 2>&1; then echo 0; else echo $?; fi >"$log.status"
  ) &
  boxes "$log" 1 || fail "the installer asked nothing beside a running copy"
  wizard=$(window "Orvanta $version セットアップ") || fail "no box titled 'Orvanta $version セットアップ'"
  [ "$(box_texts "$log")" = "$want" ] || fail "the installer's box says '$(box_texts "$log")', not '$want'"
  shot "$wizard" "" "$shots/installer-running-copy.png" || fail "the installer's box does not settle"
  xdotool windowfocus --sync "$wizard"
  xdotool key Return                         # 再試行
  boxes "$log" 2 || fail "再試行 beside a running copy did not ask again"
  wizard=$(window "Orvanta $version セットアップ") || fail "no box after 再試行"
  xdotool windowfocus --sync "$wizard"
  xdotool key Escape                         # キャンセル
  for _ in $(seq 120); do [ -s "$log.status" ] && break; sleep 0.25; done
  [ "$(cat "$log.status" 2>/dev/null)" = 1 ] || fail "キャンセル ended the installer with '$(cat "$log.status" 2>/dev/null)', not 1"
  unchanged "the installer's wizard beside a running copy"
  echo "win-test: a running copy: the installer asks '$want', 再試行 asks again, キャンセル ends with 1"

  # The wizard's uninstaller: the box; the program ends; 再試行 goes on to the
  # confirmation page, whose branding line names the program and its version
  # (read from Wine's trace of the window texts), and the uninstall removes
  # everything.
  log=$work/uninstall-running.log
  (export WINEDEBUG=+msgbox,+win; ja wine "$inst/uninstall.exe" >"$log" 2>&1) &
  boxes "$log" 1 || fail "the uninstaller asked nothing beside a running copy"
  wizard=$(window "Orvanta $version アンインストール") || fail "no box titled 'Orvanta $version アンインストール'"
  [ "$(box_texts "$log")" = "$want" ] || fail "the uninstaller's box says '$(box_texts "$log")', not '$want'"
  shot "$wizard" "" "$shots/uninstaller-running-copy.png" || fail "the uninstaller's box does not settle"
  unchanged "the uninstaller's box"
  # The box lies over 終了: the program ends by its menu, Alt+C X.
  activate "$main"
  xdotool key alt+c
  sleep 1
  xdotool key x
  ended "$pid" || fail "the installed program did not end by Alt+C X"
  wait "$pid" || true
  app_pid=""
  xdotool windowfocus --sync "$wizard"
  xdotool key Return                         # 再試行
  wizard=$(window "Orvanta $version アンインストール ") || fail "再試行 after the end showed no confirmation page"
  [ "$(box_texts "$log" | wc -l)" = 1 ] || fail "the uninstaller asked again after the program had ended"
  grep -aq ':set_window_text L"Orvanta '"$version"' "$' "$log" || fail "no branding line 'Orvanta $version'"
  ! grep -a ':set_window_text L"Nullsoft' "$log" || fail "the branding line names NSIS"
  xdotool windowfocus --sync "$wizard"
  xdotool key Return                         # アンインストール
  for _ in $(seq 120); do [ -e "$inst" ] || break; sleep 0.25; done
  sleep 2
  xdotool key Return                         # 完了
  gone "Orvanta $version アンインストール ?" || fail "完了 left the uninstaller open"
  wineserver -w
  [ -e "$inst" ] && fail "the install folder is still there after 再試行: $(ls -A "$inst")"
  bare "the uninstall after 再試行"
  echo "win-test: a running copy: the uninstaller asks, and after the program's end 再試行 uninstalls; branding 'Orvanta $version' ($(took "$t"))"
}

# Installed twice into a folder under one that exists already and one that
# does not: the uninstall removes the folders the first install made, and
# keeps the one that was there before, empty as it is.
made_folders() {
  local before='C:\既存 フォルダ' made='ユーザー ツール' dir unix=$drive_c/既存\ フォルダ size files want
  dir="$before\\$made\\Orvanta"
  mkdir "$unix"
  for _ in 1 2; do
    ja wine cmd /c "$(winepath -w "$setup") /S /D=$dir"
    wineserver -w
  done
  [ -f "$unix/$made/Orvanta/orvanta.exe" ] || fail "/D=$dir installed no orvanta.exe there"
  # The entry's size in KiB, against the installed files'.
  size=$(entry | sed -n 's/^"EstimatedSize"=dword://p')
  [ -n "$size" ] || fail "the uninstaller entry has no EstimatedSize"
  size=$((16#$size))
  files=$(find "$unix/$made/Orvanta" -type f | wc -l)
  want=$(find "$unix/$made/Orvanta" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
  [ $((size - want)) -le "$files" ] && [ $((want - size)) -le "$files" ] ||
    fail "EstimatedSize is $size KiB, the installed files take $want KiB"
  wine "$dir\\uninstall.exe" /S
  wineserver -w
  for _ in $(seq 50); do [ -e "$unix/$made" ] || break; sleep 0.2; done
  [ -e "$unix/$made" ] && fail "the uninstall left $before\\$made: $(find "$unix/$made")"
  [ -d "$unix" ] || fail "the uninstall removed $before, which was there before the install"
  [ -z "$(ls -A "$unix")" ] || fail "$before holds $(ls -A "$unix")"
  rmdir "$unix"
  bare "the uninstall from $dir"
  echo "win-test: /D=$dir twice: the uninstall removes $made and keeps $before; EstimatedSize $size KiB"
}

# The program started from another folder: Help hands notepad.exe the readme
# beside the program by its full path, quoted for its blanks.
readme_beside_a_portable_program() {
  document_beside_a_portable_program cmdReadMe Help notepad.exe "\"$portable\\orvanta.txt\"" readme
}

t=$(now)
version_records
running_copy
made_folders
readme_beside_a_portable_program
echo "win-test: a running copy, the folders, the version records and the readme ($(took "$t"))"
# ===== end of 5 =====
echo "win-test: screenshots in $shots"
