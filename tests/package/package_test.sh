#!/usr/bin/env bash
# What scripts/package.sh wrote into dist/, checked as a player gets it:
#   zip DIST VERSION WINDOWS_BUILD      the files, the guide's page in a browser, system DLLs
#                                       only, stripped programs, the version resource and the
#                                       window's version text, and tellwick-export.exe
#                                       --version under Wine
#   tarball DIST VERSION TELLWICK_EXPORT CHUNKGEN
#                                       the files, a static stripped program that runs alone in
#                                       an empty root, the manual page
#   deb DIST VERSION                    the paths, the control fields, lintian, the manual page,
#                                       the unit, the copyright file and the changelog
# Each holds the guide with every file it links, beside it as it links it.
# Skipped (77) when the package is not there, unless TELLWICK_PACKAGES_REQUIRED
# is set, as the full test run sets it after making the packages.
set -u
kind="$1"
dist="$2"
version="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
need_package() {
  [ -f "$1" ] && return 0
  if [ -n "${TELLWICK_PACKAGES_REQUIRED:-}" ]; then
    echo "FAILED: $1 is missing"
    exit 1
  fi
  echo "$1 is not there: run scripts/package.sh first"
  exit 77
}
expect_list() {
  local what="$1" expected="$2" got="$3"
  [ "$got" = "$expected" ] || fail "$what holds
$got
and not
$expected"
}
# The manual page renders without a warning, names the version, has the
# sections of a manual page in their order, and shows each of the help's
# examples as typed.
check_manual() {
  local page="$1" program="$2" rendered example
  # Bold and underlined letters are written over themselves: only the letters.
  rendered="$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww "$page" 2>"$work/groff.err" | sed 's/.\x08//g')" ||
    fail "groff failed on $page"
  [ -s "$work/groff.err" ] && fail "groff warns about $page: $(cat "$work/groff.err")"
  grep -q "tellwick-export $version" <<<"$rendered" || fail "the manual page does not name version $version"
  grep -q -- "--watch" <<<"$rendered" || fail "the manual page lacks the help's commands"
  expect_list "the manual page's sections" "NAME,SYNOPSIS,DESCRIPTION,OPTIONS,EXIT STATUS,FILES,EXAMPLES,SEE ALSO" \
    "$(grep -E '^[A-Z][A-Z ]+$' <<<"$rendered" | paste -sd, -)"
  sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$rendered" >"$work/exit-status"
  for status in 0 1 2; do
    grep -qE "^ +$status +[a-z]" "$work/exit-status" || fail "EXIT STATUS does not tell of status $status"
  done
  sed -n '/^EXAMPLES$/,/^[A-Z]/p' <<<"$rendered" >"$work/examples"
  while read -r example; do
    grep -qxF "       $example" "$work/examples" ||
      fail "the manual page does not show the example as typed: $example"
  done < <("$program" --help | sed -n '/^Examples:$/,$p' | sed -n 's/^  \(tellwick-export .*\)/\1/p')
  if command -v man >/dev/null; then
    man -l "$page" >/dev/null 2>"$work/man.err" || fail "man -l failed on $page: $(cat "$work/man.err")"
  fi
}
license_listed() { printf '%s\n' "$@"; }
# The files a guide links by a relative path (its pictures), one a line.
guide_links() { grep -oE '\]\([^)#:]+\)' "$1" | sed -E 's/^\]\((.*)\)$/\1/' | sort -u; }
# What the project's guide links, each under the prefix given, one a line.
linked_from_guide() {
  local link
  guide_links "$here/../../docs/guide-ja.md" | while read -r link; do printf '%s%s\n' "$1" "$link"; done
}
# The shipped guide reads whole: each file it links is there beside it.
check_guide_links() {
  local guide="$1" link count=0
  while read -r link; do
    count=$((count + 1))
    [ -f "$(dirname "$guide")/$link" ] || fail "$guide links $link, which the package does not hold beside it"
  done < <(guide_links "$guide")
  [ "$count" -gt 0 ] || fail "$guide links no picture"
}

case "$kind" in
  zip)
    windows_build="$(realpath "$4")"
    zip="$dist/tellwick-$version-windows-x64.zip"
    need_package "$zip"
    # Files only: the folders a zip may list on their own are no files.
    expect_list "$zip" "$( (printf '%s\n' guide-ja.html guide-ja.md tellwick-export.exe tellwick.exe; license_listed LICENSE
      linked_from_guide "") | sort)" "$(unzip -Z1 "$zip" | grep -v '/$' | sort)"
    unzip -q "$zip" -d "$work/unpacked" || fail "unzip failed"
    check_guide_links "$work/unpacked/guide-ja.md"
    # The guide's page stands alone: its pictures are inside it.
    grep -q '<meta charset="utf-8">' "$work/unpacked/guide-ja.html" || fail "guide-ja.html declares no charset"
    grep -q 'src="data:image/png;base64,' "$work/unpacked/guide-ja.html" || fail "guide-ja.html holds no picture"
    # ... and reads in a browser as its Markdown means it.
    python3 "$here/../guide/guide_page_test.py" "$work/unpacked/guide-ja.md" "$work/unpacked/guide-ja.html"
    case $? in
      0) ;;
      77) browser_missing=1 ;;
      *) fail "guide-ja.html does not read as guide-ja.md means it" ;;
    esac
    # Windows 10 and 11 have these; nothing else may be needed beside the programs.
    system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
                  psapi.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll ws2_32.dll "
    for exe in tellwick.exe tellwick-export.exe; do
      file="$work/unpacked/$exe"
      [ -f "$file" ] || continue
      while read -r dll; do
        case "$system_dlls" in
          *" ${dll,,} "*) ;;
          *) fail "$exe needs $dll, which Windows does not have" ;;
        esac
      done < <(LC_ALL=C x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
      # Stripped, as the Linux program is: no debug sections, no symbol table (asked in
      # the C locale, as binutils say "no symbols" in the language of the locale).
      LC_ALL=C x86_64-w64-mingw32-objdump -h "$file" | grep -q ' \.debug_' && fail "$exe ships its debug sections"
      LC_ALL=C x86_64-w64-mingw32-objdump -t "$file" | grep -qx 'no symbols' || fail "$exe ships its symbol table"
      resource="$(x86_64-w64-mingw32-windres -i "$file" -O rc 2>/dev/null)"
      for line in "FILEVERSION ${version//./, }" "PRODUCTVERSION ${version//./, }" \
        "VALUE \"ProductName\", \"Tellwick\"" "VALUE \"ProductVersion\", \"$version\"" \
        "VALUE \"FileVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$exe\""; do
        grep -qF "$line" <<<"$resource" || fail "$exe: the version resource lacks $line"
      done
      grep -q 'VALUE "FileDescription", "[^"]' <<<"$resource" || fail "$exe: no FileDescription"
      # Whose the program is, as LICENSE says.
      copyright="$(grep -m 1 '^Copyright ' "$here/../../LICENSE")"
      for line in "VALUE \"LegalCopyright\", \"$copyright\"" \
        "VALUE \"CompanyName\", \"$(sed -E 's/^Copyright \([cC]\) [-0-9, ]+//' <<<"$copyright")\""; do
        grep -qF "$line" <<<"$resource" || fail "$exe: the version resource lacks $line"
      done
    done
    # The window's version text: "Ver.", three parts with two digits each, and the fourth.
    IFS=. read -r -a parts <<<"$version.0.0.0"
    version_text="$(printf 'Ver.%02d.%02d.%02d.%d' "${parts[@]:0:4}")"
    python3 - "$work/unpacked/tellwick.exe" "$version_text" <<'FIND' || fail "tellwick.exe does not hold $version_text"
import sys
# Whole: the terminating zero too, so that a longer text does not pass.
sys.exit(0 if (sys.argv[2] + "\0").encode("utf-16-le") in open(sys.argv[1], "rb").read() else 1)
FIND
    source "$here/../../scripts/wine-session.sh"
    wine_session_start "$windows_build"
    shown="$(cd "$work/unpacked" && wine tellwick-export.exe --version </dev/null 2>/dev/null | tr -d '\r')"
    wine_session_stop
    [ "$shown" = "tellwick-export $version" ] || fail "tellwick-export.exe --version under Wine printed: $shown"
    ;;
  tarball)
    native_program="$(realpath "$4")"
    chunkgen="$(realpath "$5")"
    name="tellwick-export-$version-linux-x86_64"
    tarball="$dist/$name.tar.gz"
    need_package "$tarball"
    expect_list "$tarball" "$( (printf "$name/%s\n" "" guide-ja.md install.sh tellwick-export tellwick-export.1 \
      tellwick-export@.service; license_listed "$name/LICENSE"; linked_from_guide "$name/") | sort)" \
      "$(tar -tzf "$tarball" | grep -v '/.\+/$' | sort)"
    tar -xzf "$tarball" -C "$work" || fail "tar failed"
    folder="$work/$name"
    check_guide_links "$folder/guide-ja.md"
    program="$folder/tellwick-export"
    [ -x "$program" ] && [ -x "$folder/install.sh" ] || fail "tellwick-export and install.sh are not executable"
    # Static: no program interpreter, no dynamic section; stripped: no symbols.
    LC_ALL=C readelf -lW "$program" | grep -q 'INTERP' && fail "the program needs a dynamic loader"
    LC_ALL=C readelf -dW "$program" | grep -q 'NEEDED' && fail "the program needs shared libraries"
    LC_ALL=C readelf -SW "$program" | grep -q '\.symtab' && fail "the program is not stripped"
    check_manual "$folder/tellwick-export.1" "$program"
    cmp -s "$folder/tellwick-export@.service" "$here/../../resources/linux/tellwick-export@.service" ||
      fail "the service differs from resources/linux"
    "$here/static_export_test.sh" "$program" "$native_program" "$chunkgen" "$version"
    status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || fail "the packaged program does not run alone"
    ;;
  deb)
    deb="$dist/tellwick-export_${version}_amd64.deb"
    need_package "$deb"
    expect_list "$deb" "$( (printf '%s\n' ./usr/bin/tellwick-export ./usr/lib/systemd/user/tellwick-export@.service \
      ./usr/share/doc/tellwick-export/guide-ja.md ./usr/share/man/man1/tellwick-export.1.gz \
      ./usr/share/doc/tellwick-export/copyright ./usr/share/doc/tellwick-export/changelog.gz \
      ./usr/share/lintian/overrides/tellwick-export; linked_from_guide ./usr/share/doc/tellwick-export/) | sort)" \
      "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
    # Debian's own check of a package: no error and no warning.
    if command -v lintian >/dev/null; then
      lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 ||
        fail "lintian finds fault with the package:
$(grep -v 'running with root privileges' "$work/lintian")"
    else
      fail "lintian is not installed (scripts/install-deps.sh installs it)"
    fi
    dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I failed"
    for field in "Package: tellwick-export" "Version: $version" "Architecture: amd64"; do
      grep -qx " $field" "$work/info" || fail "the control fields lack $field"
    done
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
    check_guide_links "$work/root/usr/share/doc/tellwick-export/guide-ja.md"
    [ "$("$work/root/usr/bin/tellwick-export" --version)" = "tellwick-export $version" ] ||
      fail "/usr/bin/tellwick-export --version"
    gzip -dc "$work/root/usr/share/man/man1/tellwick-export.1.gz" >"$work/tellwick-export.1" || fail "the manual page"
    check_manual "$work/tellwick-export.1" "$work/root/usr/bin/tellwick-export"
    grep -qx 'ExecStart=/usr/bin/tellwick-export --watch' "$work/root/usr/lib/systemd/user/tellwick-export@.service" ||
      fail "the service does not start /usr/bin/tellwick-export"
    # The licence, whole, as the copyright file.
    sed -n '/^Permission is hereby granted/,$p' "$here/../../LICENSE" >"$work/permission"
    sed -n '/^License: Expat$/,$p' "$work/root/usr/share/doc/tellwick-export/copyright" | tail -n +2 |
      sed -e 's/^ //' -e 's/^\.$//' | sed -n '/^Permission is hereby granted/,$p' >"$work/shipped-permission"
    cmp -s "$work/permission" "$work/shipped-permission" || fail "the copyright file does not hold the licence"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$here/../../LICENSE")" \
      "$work/root/usr/share/doc/tellwick-export/copyright" || fail "the copyright file names another holder"
    gzip -dc "$work/root/usr/share/doc/tellwick-export/changelog.gz" | head -n 1 |
      grep -qF "tellwick-export ($version) " || fail "the changelog's first entry is not version $version"
    ;;
  *)
    echo "usage: package_test.sh zip|tarball|deb DIST VERSION ..."
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] || exit 1
# Not a pass: what could not be checked without a browser was not checked.
[ -n "${browser_missing:-}" ] && exit 77
echo "$kind: as expected"
