#!/usr/bin/env bash
# Checks what a built tree installs and ships: the installed tree, the desktop entry and the
# AppStream data, the Debian package (control data, contents, an unpacked and an installed
# copy) and the Windows resource, compiled with the MinGW resource compiler.
#
#   tools/package-test.sh BUILD_DIR
#
# BUILD_DIR is a configured and built tree. For a package that installs under /usr,
# configure it with -DCMAKE_INSTALL_PREFIX=/usr; every path below follows the tree's prefix.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: $0 BUILD_DIR (a configured and built tree)" >&2
  exit 2
fi
build=$(cd "$1" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

passed=0
failed=0
# check WHAT COMMAND...: runs the command, counts it and shows its output when it fails.
check() {
  local what=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
    sed 's/^/       /' "$tmp/out"
  fi
}
stage() { echo; echo "== $*"; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_info() { sed -n "s/.*$1 = \"\{0,1\}\([^\";]*\)\"\{0,1\};.*/\1/p" "$build/generated/BuildInfo.h"; }

prefix=$(cache_value CMAKE_INSTALL_PREFIX)
title=$(build_info kAppTitle)
version="$(build_info kVersionMajor).$(build_info kVersionMinor).$(build_info kVersionRevision)"
explan_url=$(build_info kExplanUrl)
if [ -z "$title" ] || [ -z "$explan_url" ] || [[ ! $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "$build/generated/BuildInfo.h does not give the title, version and document address" >&2
  exit 2
fi
app_id=org.orvanta.Orvanta
icon_sizes=(16 22 24 32 48 64 128 256)
ico_sizes=(16 32 48 256)

# Every file the install puts down, relative to the prefix; nothing else belongs there.
expected_files=(
  bin/orvanta
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  share/doc/orvanta/orvanta.txt
  share/doc/orvanta/orvanta.pdf
  "share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in "${icon_sizes[@]}"; do
  expected_files+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done

# Image and XML checks in the standard library only: no imaging package is needed.
cat >"$tmp/inspect.py" <<'EOF'
import struct, sys, zlib
import xml.etree.ElementTree as ET

def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG stream")
    pos, chunks = 8, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return chunks

def alphas(width, height, raw):
    # Undoes the per-row filters of a non-interlaced 8-bit RGBA image.
    stride, prev, out = width * 4, bytearray(width * 4), []
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out.extend(row[3::4])
        prev = row
    return out

def check_png(data, size):
    chunks = png_chunks(data)
    if chunks[0][0] != b"IHDR":
        sys.exit("no IHDR chunk first")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (width, height) != (size, size):
        sys.exit(f"{width} x {height} pixels, expected {size} x {size}")
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"depth {depth}, colour type {colour}, interlace {interlace}: not plain RGBA")
    alpha = alphas(width, height, zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT")))
    if not any(a == 0 for a in alpha):
        sys.exit("no transparent pixel: the background is not transparent")
    if sum(a >= 128 for a in alpha) < size // 4:
        sys.exit("hardly any opaque pixel: the picture is missing")

def check_ico(data, sizes):
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    if (reserved, kind) != (0, 1):
        sys.exit("not an icon file")
    found = []
    for n in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * n:22 + 16 * n])
        side = w or 256
        if h != w or planes != 1 or bits != 32:
            sys.exit(f"entry {n}: {w} x {h}, {planes} planes, {bits} bits")
        check_png(data[offset:offset + length], side)
        found.append(side)
    if sorted(found) != sorted(sizes):
        sys.exit(f"sizes {found}, expected {sizes}")

def check_xml(data, root_tag):
    root = ET.fromstring(data)
    if root.tag != root_tag:
        sys.exit(f"root element {root.tag}, expected {root_tag}")

what, path, *rest = sys.argv[1:]
data = open(path, "rb").read()
if what == "png":
    check_png(data, int(rest[0]))
elif what == "ico":
    check_ico(data, [int(s) for s in rest])
elif what == "xml":
    check_xml(data, rest[0])
elif what == "metainfo":
    root = ET.fromstring(data)
    app_id, version = rest
    print(root.findtext("id"), root.findtext("launchable"),
          [r.get("version") for r in root.iter("release")])
    if root.findtext("id") != app_id or root.findtext("launchable") != app_id + ".desktop":
        sys.exit("id or launchable does not name the desktop entry")
    if version not in [r.get("version") for r in root.iter("release")]:
        sys.exit(f"no release {version}")
    langs = {e.get("{http://www.w3.org/XML/1998/namespace}lang") for e in root.iter("summary")}
    if "ja" not in langs:
        sys.exit("no Japanese summary")
elif what == "manifest":
    root = ET.fromstring(data)
    asm = "{urn:schemas-microsoft-com:asm.v1}"
    settings = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
    awareness = [e.text or "" for e in root.iter(settings + "dpiAwareness")]
    print("dpiAwareness:", awareness)
    if not awareness or awareness[0].split(",")[0].strip() != "PerMonitorV2":
        sys.exit("per-monitor v2 is not the first DPI awareness")
    controls = [e.get("version") for e in root.iter(asm + "assemblyIdentity")
                if e.get("name") == "Microsoft.Windows.Common-Controls"]
    print("common controls:", controls)
    if controls != ["6.0.0.0"]:
        sys.exit("no dependency on common controls 6.0.0.0")
    if any(e.tag.endswith("}activeCodePage") for e in root.iter()):
        sys.exit("the manifest sets the active code page")
EOF
inspect() { python3 "$tmp/inspect.py" "$@"; }

desktop_key() { sed -n "s/^$2=//p" "$1" | head -n 1; }

file_is_pdf() { [ "$(head -c 5 "$1")" = "%PDF-" ]; }

# Exactly the expected regular files under ROOT (the prefix inside a staging directory).
same_files() {
  local root=$1
  printf '%s\n' "${expected_files[@]}" | sort >"$tmp/want"
  (cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$tmp/have"
  diff "$tmp/want" "$tmp/have"
}

desktop_exec_runs_installed() {
  local root=$1 desktop=$2 exec
  exec=$(desktop_key "$desktop" Exec)
  echo "Exec=$exec"
  [ "$exec" = "$prefix/bin/orvanta" ] && [ -x "$root${exec#"$prefix"}" ]
}

desktop_path_holds_readme() {
  local root=$1 desktop=$2 dir
  dir=$(desktop_key "$desktop" Path)
  echo "Path=$dir"
  case $dir in "$prefix"/*) ;; *) return 1 ;; esac
  [ -s "$root${dir#"$prefix"}/orvanta.txt" ]
}

desktop_icon_installed() {
  local root=$1 desktop=$2 icon size
  icon=$(desktop_key "$desktop" Icon)
  echo "Icon=$icon"
  [ "$icon" = "$app_id" ] || return 1
  for size in "${icon_sizes[@]}"; do
    [ -f "$root/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || return 1
  done
  [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ]
}

desktop_has_japanese_and_category() {
  local desktop=$1
  grep -E '^(Name|Comment)\[ja\]=' "$desktop"
  grep -q '^Name\[ja\]=.' "$desktop" && grep -q '^Comment\[ja\]=.' "$desktop" &&
    grep -Eq '^Categories=(.*;)?(Office|Finance);' "$desktop"
}

explan_url_names_installed_pdf() {
  local root=$1 path
  echo "address: $explan_url"
  case $explan_url in
    "file://$prefix"/*/orvanta.pdf) ;;
    *) echo "not a file address under $prefix"; return 1 ;;
  esac
  path=${explan_url#file://}
  file_is_pdf "$root${path#"$prefix"}"
}

# The program comes up (no missing library, no crash at start) and is still running when
# timeout ends it.
starts_and_runs() {
  local program=$1 folder=$2 status=0
  (cd "$folder" && QT_QPA_PLATFORM=offscreen timeout 3 "$program") || status=$?
  [ "$status" -eq 124 ]
}

# Every check of an installed tree; ROOT is where the prefix ended up, LABEL names the copy.
check_tree() {
  local root=$1 label=$2 size
  local desktop=$root/share/applications/$app_id.desktop
  local metainfo=$root/share/metainfo/$app_id.metainfo.xml
  check "$label: exactly the expected files" same_files "$root"
  check "$label: the program is executable" test -x "$root/bin/orvanta"
  check "$label: the readme is there and not empty" test -s "$root/share/doc/orvanta/orvanta.txt"
  check "$label: the explanation document is a PDF" file_is_pdf "$root/share/doc/orvanta/orvanta.pdf"
  for size in "${icon_sizes[@]}"; do
    check "$label: icon ${size}x$size is a $size-pixel PNG with a picture on transparent" \
      inspect png "$root/share/icons/hicolor/${size}x$size/apps/$app_id.png" "$size"
  done
  check "$label: the scalable icon is an SVG document" \
    inspect xml "$root/share/icons/hicolor/scalable/apps/$app_id.svg" "{http://www.w3.org/2000/svg}svg"
  check "$label: desktop-file-validate" desktop-file-validate "$desktop"
  check "$label: the entry starts the installed program" desktop_exec_runs_installed "$root" "$desktop"
  check "$label: the entry starts in the folder of the readme" \
    desktop_path_holds_readme "$root" "$desktop"
  check "$label: the entry's icon is installed at every size" desktop_icon_installed "$root" "$desktop"
  check "$label: the entry has Japanese name and comment and an office category" \
    desktop_has_japanese_and_category "$desktop"
  check "$label: appstreamcli validate" appstreamcli validate --no-net "$metainfo"
  check "$label: the metadata names the entry and release $version" \
    inspect metainfo "$metainfo" "$app_id" "$version"
  check "$label: the help's document address names the installed PDF" \
    explan_url_names_installed_pdf "$root"
}

stage "install into a staging directory (prefix $prefix)"
check "cmake --install" env DESTDIR="$tmp/stage" cmake --install "$build"
check_tree "$tmp/stage$prefix" installed

stage "Debian package"
# Every name in a Depends field is installed here in a version that satisfies it.
depends_satisfied_here() {
  local item alt name constraint have ok
  local -a items alts
  IFS=',' read -ra items <<<"$1"
  for item in "${items[@]}"; do
    ok=
    IFS='|' read -ra alts <<<"$item"
    for alt in "${alts[@]}"; do
      name=$(awk '{ sub(/:.*/, "", $1); print $1 }' <<<"$alt")
      constraint=$(sed -n 's/.*(\(.*\)).*/\1/p' <<<"$alt")
      have=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) || continue
      case $have in "install ok installed "?*) have=${have##* } ;; *) continue ;; esac
      # shellcheck disable=SC2086  # the constraint is an operator and a version
      if [ -z "$constraint" ] || dpkg --compare-versions "$have" $constraint; then ok=1; break; fi
    done
    [ -n "$ok" ] || { echo "not satisfied here:$item"; return 1; }
  done
}

field_is() { [ "$(dpkg-deb --field "$deb" "$1")" = "$2" ] || { dpkg-deb --field "$deb" "$1"; return 1; }; }
stripped() { file -L "$1" | grep -q ', stripped'; }
depends_has() { dpkg-deb --field "$deb" Depends | tr ',' '\n' | grep -Eq "^ *$1( |$)"; }

contents_listed() {
  local listing=$tmp/contents path
  dpkg-deb --contents "$deb" >"$listing" || return 1
  for path in "${expected_files[@]}"; do
    grep -q " \./${prefix#/}/$path\$" "$listing" || { echo "missing: $path"; return 1; }
  done
  # Owned by root, and the program executable by everyone.
  ! awk '$2 != "root/root"' "$listing" | grep . &&
    grep -Eq '^-rwxr-xr-x .* \./'"${prefix#/}"'/bin/orvanta$' "$listing"
}

installs_and_removes_in_throwaway_root() {
  local root=$tmp/dpkg-root
  # The log would otherwise go to the host's.
  local -a dpkg=(dpkg --root="$root" --log="$root/var/log/dpkg.log")
  [ "$(id -u)" -eq 0 ] || dpkg=(fakeroot "${dpkg[@]}" --force-not-root)
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log" &&
    touch "$root/var/lib/dpkg/status" || return 1
  # Only the package is checked here; its dependencies live on the host, not in this root.
  "${dpkg[@]}" --force-depends --force-script-chrootless -i "$deb" || return 1
  "${dpkg[@]}" -s orvanta | grep -qx 'Status: install ok installed' || return 1
  for path in "${expected_files[@]}"; do
    [ -e "$root$prefix/$path" ] || { echo "not installed: $path"; return 1; }
  done
  "${dpkg[@]}" -r orvanta || return 1
  ! find "$root" -path "$root/var" -prune -o -type f -print | grep .
}

arch=$(dpkg --print-architecture)
deb=$tmp/deb/orvanta_${version}_$arch.deb
prefix_is_usr() { [ "$prefix" = /usr ] || { echo "prefix $prefix: configure with -DCMAKE_INSTALL_PREFIX=/usr"; return 1; }; }
check "the package installs under /usr, as Debian packages do" prefix_is_usr
check "cpack -G DEB" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb"
check "the package is named orvanta_${version}_$arch.deb" test -f "$deb"
if [ -f "$deb" ]; then
  dpkg-deb --info "$deb" | sed -n '/^ [A-Z]/p'
  check "package name orvanta" field_is Package orvanta
  check "version $version" field_is Version "$version"
  check "architecture $arch" field_is Architecture "$arch"
  check "a maintainer" test -n "$(dpkg-deb --field "$deb" Maintainer)"
  check "a section" test -n "$(dpkg-deb --field "$deb" Section)"
  check "a summary and a description" test "$(dpkg-deb --field "$deb" Description | wc -l)" -gt 2
  check "depends on libqt6widgets6 (from the binary)" depends_has libqt6widgets6
  check "depends on libc6 (from the binary)" depends_has libc6
  check "depends on fonts-ipafont-gothic" depends_has fonts-ipafont-gothic
  check "depends on qt6-translations-l10n (the toolkit's Japanese texts)" \
    depends_has qt6-translations-l10n
  check "every dependency is satisfied on this system" \
    depends_satisfied_here "$(dpkg-deb --field "$deb" Depends)"
  check "contents: every file, owned by root, the program executable" contents_listed
  check "dpkg-deb -x" dpkg-deb -x "$deb" "$tmp/unpacked"
  check_tree "$tmp/unpacked$prefix" unpacked
  check "the packaged program is stripped" stripped "$tmp/unpacked$prefix/bin/orvanta"
  check "the packaged program starts in the entry's folder and keeps running" \
    starts_and_runs "$tmp/unpacked$prefix/bin/orvanta" "$tmp/unpacked$prefix/share/doc/orvanta"
  check "dpkg --root installs it and removes it without leftovers" \
    installs_and_removes_in_throwaway_root
fi

stage "Windows resource"
rc=$build/packaging/win/orvanta.rc
windres=x86_64-w64-mingw32-windres
res_has() { grep -qF -- "$1" "$tmp/orvanta-res.rc" || { echo "not found: $1"; return 1; }; }
check "the build configured orvanta.rc" test -f "$rc"
check "the icon holds PNG images at ${ico_sizes[*]}" \
  inspect ico "$build/packaging/icons/orvanta.ico" "${ico_sizes[@]}"
check "the manifest: per-monitor DPI v2, common controls 6, no code page" \
  inspect manifest "$(sed -n 's/.*RT_MANIFEST "\(.*\)"$/\1/p' "$rc")"
check "windres compiles it to an object" "$windres" -O coff -i "$rc" -o "$tmp/orvanta-res.o"
check "windres compiles it to a .res" "$windres" -O res -i "$rc" -o "$tmp/orvanta.res"
if [ -f "$tmp/orvanta.res" ] && "$windres" -J res -O rc -i "$tmp/orvanta.res" -o "$tmp/orvanta-res.rc"; then
  v4="${version//./, }, 0"
  check "FILEVERSION $v4" res_has "FILEVERSION $v4"
  check "PRODUCTVERSION $v4" res_has "PRODUCTVERSION $v4"
  check "FileVersion $version.0" res_has "VALUE \"FileVersion\", \"$version.0\""
  check "ProductVersion $version.0" res_has "VALUE \"ProductVersion\", \"$version.0\""
  check "ProductName $title" res_has "VALUE \"ProductName\", \"$title\""
  check "FileDescription $title" res_has "VALUE \"FileDescription\", \"$title\""
  check "a translation entry" res_has 'VALUE "Translation"'
  check "the icon group with ${#ico_sizes[@]} images" \
    test "$(grep -c 'RT_ICON \*/' "$tmp/orvanta-res.rc")" -eq "${#ico_sizes[@]}"
  check "the resource carries the manifest" res_has "PerMonitorV2"
else
  check "windres reads the .res back" false
fi

echo
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
