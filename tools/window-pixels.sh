# Sourced by the scripts that click at the program's controls. The places come
# from a build's generated/WindowPixels.h, which the build writes from the
# layout tables, so the clicks follow any change of the layout.
#
#   control_centre FILE WINDOW CONTROL   prints "X Y", the control's centre in
#                                        its window (the menu bar included)
control_centre() {
  awk -F'[(), ]+' -v window="$2" -v control="$3" '
    $1 == "ORVANTA_CONTROL" && $2 == window && $3 == control {
      print int($10 + $8 / 2), int($11 + $9 / 2)
      found = 1
      exit
    }
    END { if (!found) exit 1 }' "$1" ||
    { echo "no control $3 of $2 in $1" >&2; return 1; }
}
