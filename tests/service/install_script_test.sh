#!/usr/bin/env bash
# The Linux install script run from an unpacked release folder with a home
# of its own: what it places, the watch it enables, a second run, the
# uninstall, a session without a systemd user instance, links planted
# beside its files, a copy cut short, files of the same names that it did
# not place, which it leaves alone, and the undo once the release folder is
# gone. systemctl and systemd-escape are stand-ins that record their calls:
# the user's systemd is the one part a test machine lacks.
# usage: install_script_test.sh INSTALL_SCRIPT UNIT_FILE
set -u
script="$(realpath "$1")"
unit="$(realpath "$2")"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The unpacked release folder.
release="$root/release"
mkdir -p "$release"
cp "$script" "$release/install.sh"
cp "$unit" "$release/tellwick-export@.service"
printf '#!/bin/sh\necho stub tellwick-export "$@"\n' >"$release/tellwick-export"
chmod 755 "$release/tellwick-export"
printf '.TH TELLWICK-EXPORT 1\n' >"$release/tellwick-export.1"

# systemctl keeps what is enabled and running in a state folder, as systemd
# would; TEST_NO_USER_SYSTEMD makes it a session without a user instance.
stubs="$root/stubs"
mkdir -p "$stubs"
cat >"$stubs/systemctl" <<'EOF'
#!/bin/sh
echo "systemctl $*" >>"$TEST_CALLS"
[ "$1" = --user ] || exit 1
shift
[ -z "${TEST_NO_USER_SYSTEMD-}" ] || exit 1
command=$1
shift
case "$command" in
  show-environment | daemon-reload | restart) exit 0 ;;
  is-enabled | is-active)
    for unit in "$@"; do case "$unit" in -*) ;; *) [ -e "$TEST_STATE/$unit" ] || exit 1 ;; esac; done
    exit 0 ;;
  enable) for unit in "$@"; do case "$unit" in -*) ;; *) : >"$TEST_STATE/$unit" ;; esac; done ;;
  disable) for unit in "$@"; do case "$unit" in -*) ;; *) rm -f "$TEST_STATE/$unit" ;; esac; done ;;
  *) exit 1 ;;
esac
EOF
cat >"$stubs/systemd-escape" <<'EOF'
#!/bin/sh
echo "systemd-escape $*" >>"$TEST_CALLS"
[ "$1" = --path ] || exit 1
printf '%s\n' "$2" | sed 's|^/||; s|/|-|g'
EOF
chmod 755 "$stubs/systemctl" "$stubs/systemd-escape"

run_install() {  # HOME ARGS...
  local home="$1"
  shift
  env -u XDG_CONFIG_HOME HOME="$home" PATH="$stubs:/usr/bin:/bin" TEST_CALLS="$root/calls" \
    TEST_STATE="$root/state" "$release/install.sh" "$@"
}

# What the home holds, byte for byte and with the times of change.
snapshot() {
  (cd "$1" && find . -exec stat -c '%n %s %Y %a' {} + | sort && find . -type f -exec md5sum {} + | sort)
}

home="$root/home"
mkdir -p "$home" "$root/state"
instance="tellwick-export@$(printf '%s' "$home/tellwick" | sed 's|^/||; s|/|-|g').service"

# The first run places everything and enables the watch of ~/tellwick.
: >"$root/calls"
out="$(run_install "$home")" || fail "the first run failed: $out"
for placed in .local/bin/tellwick-export .config/systemd/user/tellwick-export@.service \
  .local/share/man/man1/tellwick-export.1; do
  [ -f "$home/$placed" ] || fail "not placed: $placed"
done
[ -x "$home/.local/bin/tellwick-export" ] || fail "the program is not executable"
cmp -s "$unit" "$home/.config/systemd/user/tellwick-export@.service" || fail "the unit differs from the release's"
[ -d "$home/tellwick" ] || fail "no working folder"
grep -qxF "systemctl --user enable --now $instance" "$root/calls" || fail "no enable call for $instance: $(cat "$root/calls")"
grep -qxF "systemctl --user daemon-reload" "$root/calls" || fail "no daemon-reload before the enable"
grep -qF "$home/tellwick/log/" <<<"$out" || fail "the exports' folder is not named: $out"
grep -qF -- "--uninstall" <<<"$out" || fail "the way to undo it is not named: $out"

# A second run changes nothing, and says so.
mkdir -p "$home/tellwick/log"
printf 'exported\r\n' >"$home/tellwick/log/x.log"
before="$(snapshot "$home")"
: >"$root/calls"
out="$(run_install "$home")" || fail "the second run failed: $out"
[ "$before" = "$(snapshot "$home")" ] || fail "the second run changed the home"
[ "$(grep -c "already installed" <<<"$out")" -eq 4 ] || fail "the second run does not say all is installed: $out"
if grep -E -- "--user (enable|restart|daemon-reload)" "$root/calls" >/dev/null; then
  fail "the second run worked the service again: $(cat "$root/calls")"
fi

# A new program replaces the old one and restarts the running watch.
printf '#!/bin/sh\necho newer\n' >"$release/tellwick-export"
: >"$root/calls"
out="$(run_install "$home")" || fail "the update failed: $out"
cmp -s "$release/tellwick-export" "$home/.local/bin/tellwick-export" || fail "the program was not replaced"
grep -qxF "systemctl --user restart $instance" "$root/calls" || fail "the watch was not restarted: $(cat "$root/calls")"

# The uninstall stops the watch, removes what was placed, keeps the exports.
: >"$root/calls"
out="$(run_install "$home" --uninstall)" || fail "the uninstall failed: $out"
grep -qxF "systemctl --user disable --now $instance" "$root/calls" || fail "no disable call: $(cat "$root/calls")"
for placed in .local/bin/tellwick-export .config/systemd/user/tellwick-export@.service \
  .local/share/man/man1/tellwick-export.1; do
  [ ! -e "$home/$placed" ] || fail "left after the uninstall: $placed"
done
[ -f "$home/tellwick/log/x.log" ] || fail "the uninstall removed an export"
grep -qF "Kept $home/tellwick" <<<"$out" || fail "the uninstall does not say the exports stay: $out"

# Without a systemd user instance nothing is enabled, and the script says
# how to start the watch by hand; a release without a manual page installs
# none.
rm "$release/tellwick-export.1"
home2="$root/home2"
mkdir -p "$home2"
: >"$root/calls"
out="$(TEST_NO_USER_SYSTEMD=1 run_install "$home2")" || fail "the run without systemd failed: $out"
[ -x "$home2/.local/bin/tellwick-export" ] || fail "no program placed without systemd"
[ -d "$home2/tellwick" ] || fail "no working folder without systemd"
[ ! -e "$home2/.local/share/man" ] || fail "a manual page was placed that the release does not have"
if grep -E -- "--user (enable|daemon-reload)" "$root/calls" >/dev/null; then
  fail "the service was worked without systemd: $(cat "$root/calls")"
fi
grep -qF "tellwick-export --watch" <<<"$out" || fail "no way to start the watch by hand: $out"

# A link planted beside a file the script places, under the name a fixed
# temporary would have, is not written through: each file goes in through a
# fresh temporary of its own.
home4="$root/home4"
mkdir -p "$home4/.local/bin" "$home4/.config/systemd/user" "$home4/.local/share/man/man1"
printf '#!/bin/sh\necho the user file\n' >"$root/victim"
printf '.TH TELLWICK-EXPORT 1\n' >"$release/tellwick-export.1"
for placed in .local/bin/tellwick-export .config/systemd/user/tellwick-export@.service \
  .local/share/man/man1/tellwick-export.1; do
  ln -s "$root/victim" "$home4/$placed.new"
done
out="$(run_install "$home4" 2>&1)" || fail "the run beside planted links failed: $out"
grep -qxF "echo the user file" "$root/victim" || fail "a planted link was written through: $(cat "$root/victim")"
for placed in .local/bin/tellwick-export .config/systemd/user/tellwick-export@.service \
  .local/share/man/man1/tellwick-export.1; do
  [ -f "$home4/$placed" ] && [ ! -L "$home4/$placed" ] || fail "not placed as a file of its own: $placed"
  [ -L "$home4/$placed.new" ] || fail "the planted link was taken away: $placed.new"
done
cmp -s "$release/tellwick-export" "$home4/.local/bin/tellwick-export" || fail "the program differs beside a planted link"
find "$home4" -name '*.new' -type l -delete

# A copy that cannot be finished (the file size limit stands in for a full
# disk) leaves the installed program as it was and no temporary behind.
printf '#!/bin/sh\necho too big\n' >"$release/tellwick-export"
head -c 2097152 /dev/zero >>"$release/tellwick-export"
out="$(ulimit -c 0 && ulimit -f 1024 && run_install "$home4" 2>&1)" && fail "a copy cut short did not fail: $out"
grep -qxF "echo newer" "$home4/.local/bin/tellwick-export" || fail "the installed program changed after a cut copy"
leftover="$(find "$home4/.local/bin" -mindepth 1 ! -name tellwick-export)"
[ -z "$leftover" ] || fail "a cut copy left temporaries: $leftover"
printf '#!/bin/sh\necho newer\n' >"$release/tellwick-export"

# A file at a place the script fills that it did not put there is left as
# it is, and then nothing is installed: a user's own program, another unit,
# another manual page, a link to the user's file, a folder.
printf '#!/bin/sh\necho the user file\n' >"$root/victim"
while IFS='|' read -r placed kind; do
  other="$root/home-other"
  rm -rf "$other"
  mkdir -p "$other/$(dirname "$placed")"
  case "$kind" in
    file) printf 'the user file\n' >"$other/$placed" ;;
    link) ln -s "$root/victim" "$other/$placed" ;;
    folder) mkdir "$other/$placed" ;;
  esac
  before="$(snapshot "$other")"
  : >"$root/calls"
  if out="$(run_install "$other" 2>&1)"; then
    fail "the run over another $kind at $placed succeeded: $out"
  fi
  [ "$before" = "$(snapshot "$other")" ] || fail "the run over another $kind at $placed changed the home"
  grep -qF -- "$other/$placed" <<<"$out" || fail "the $kind in the way is not named: $out"
  grep -qF "move" <<<"$out" || fail "no word of how to go on past the $kind at $placed: $out"
  grep -qxF "echo the user file" "$root/victim" || fail "the user file was changed through a link at $placed"
  if grep -E -- "--user (enable|daemon-reload)" "$root/calls" >/dev/null; then
    fail "the service was worked over another $kind at $placed: $(cat "$root/calls")"
  fi
  # The uninstall leaves it too.
  if out="$(run_install "$other" --uninstall 2>&1 >/dev/null)"; then
    [ "$before" = "$(snapshot "$other")" ] || fail "the uninstall took another $kind at $placed"
    grep -qF -- "$other/$placed" <<<"$out" || fail "the uninstall does not name the $kind it leaves: $out"
  else
    fail "the uninstall beside another $kind at $placed failed: $out"
  fi
done <<'CASES'
.local/bin/tellwick-export|file
.config/systemd/user/tellwick-export@.service|file
.local/share/man/man1/tellwick-export.1|file
.local/bin/tellwick-export|link
.local/bin/tellwick-export|folder
CASES

# An uninstall after an install keeps what was changed since: the program
# swapped for the user's own, the unit edited by the user.
home5="$root/home5"
mkdir -p "$home5"
run_install "$home5" >/dev/null 2>&1 || fail "the install before the changes failed"
printf '#!/bin/sh\necho the user file\n' >"$home5/.local/bin/tellwick-export"
printf '# the user line\n' >>"$home5/.config/systemd/user/tellwick-export@.service"
out="$(run_install "$home5" --uninstall 2>"$root/errors")" || fail "the uninstall of a changed install failed: $out"
grep -qxF "echo the user file" "$home5/.local/bin/tellwick-export" || fail "the uninstall took the user's program"
grep -qxF "# the user line" "$home5/.config/systemd/user/tellwick-export@.service" || fail "the uninstall took the edited unit"
[ ! -e "$home5/.local/share/man/man1/tellwick-export.1" ] || fail "the unchanged manual page was left"
for kept in .local/bin/tellwick-export .config/systemd/user/tellwick-export@.service; do
  grep -qF "$home5/$kept" "$root/errors" || fail "the uninstall does not name $kept it kept: $(cat "$root/errors")"
done

# The undo command the install prints still works once the release folder
# is deleted, and takes itself away with the rest.
home6="$root/home6"
mkdir -p "$home6"
cp -a "$release" "$root/download"
: >"$root/calls"
out="$(env -u XDG_CONFIG_HOME HOME="$home6" PATH="$stubs:/usr/bin:/bin" TEST_CALLS="$root/calls" \
  TEST_STATE="$root/state" "$root/download/install.sh")" || fail "the install from the download failed: $out"
undo="$(sed -n 's/^To undo: //p' <<<"$out")"
[ -n "$undo" ] || fail "no undo command: $out"
rm -rf "$root/download"
: >"$root/calls"
out="$(cd "$root" && env -u XDG_CONFIG_HOME HOME="$home6" PATH="$stubs:/usr/bin:/bin" TEST_CALLS="$root/calls" \
  TEST_STATE="$root/state" sh -c "$undo" 2>&1)" || fail "the undo command failed without the release folder: $out"
instance6="tellwick-export@$(printf '%s' "$home6/tellwick" | sed 's|^/||; s|/|-|g').service"
grep -qxF "systemctl --user disable --now $instance6" "$root/calls" || fail "the undo did not stop the watch: $(cat "$root/calls")"
left="$(cd "$home6" && find . ! -type d)"
[ -z "$left" ] || fail "the undo left files: $left"
[ ! -e "$home6/.local/share/tellwick-export" ] || fail "the undo left its own folder"
[ -d "$home6/tellwick" ] || fail "the undo took the working folder"

# Bad usage is refused before anything is placed.
home3="$root/home3"
mkdir -p "$home3"
run_install "$home3" --bogus >/dev/null 2>&1
[ "$?" -eq 2 ] || fail "an unknown option did not end with status 2"
[ -z "$(ls -A "$home3")" ] || fail "an unknown option placed files"
run_install "$home3" --help | grep -qF -- "--uninstall" || fail "--help does not name --uninstall"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "install script: placed, enabled, idempotent, updated, uninstalled, without systemd, only over its own files, and undone without the release"
