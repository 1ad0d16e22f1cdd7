#!/bin/sh
# Installs tellwick-export and its watch service for the user who runs it,
# from the folder it was unpacked with; no root. Run it again after an
# update: what is already in place is left alone. It lists what it placed,
# with checksums, and replaces or removes only the files that are as it
# placed them or as this release has them: a file of the same name that
# came from elsewhere, or that was changed, is kept. A copy of the script
# stays beside the list to undo it all once the release folder is gone.
set -eu

usage() {
  cat <<'EOF'
usage: ./install.sh [--uninstall]

Installs, for you alone (no root needed):
  ~/.local/bin/tellwick-export                 the exporter
  ~/.config/systemd/user/tellwick-export@.service
                                               the watch service
  ~/.local/share/man/man1/tellwick-export.1    the manual page, when it came with this folder
  ~/tellwick/                                  the working folder: tellwick.ini and log/
  ~/.local/share/tellwick-export/              the list of what it placed, and a copy
                                               of this script to undo it all
and, when your session runs a systemd user instance, starts the watch of
~/tellwick at once and at every login.

A file of the same name that this script did not place, or that was changed
since, is left as it is: the script then installs nothing and names it.

  --uninstall   stop the watch and remove the program, the service, the
                manual page and the copy of this script where they are as
                it placed them; ~/tellwick with your exports stays
  -h, --help    this help
EOF
}

source_dir=$(cd "$(dirname "$0")" && pwd)
script_name=$(basename "$0")
program_name=tellwick-export
unit_name=tellwick-export@.service
manual_name=tellwick-export.1

bin_dir="$HOME/.local/bin"
# systemd reads user units from XDG_CONFIG_HOME when it is set.
unit_dir="${XDG_CONFIG_HOME:-$HOME/.config}/systemd/user"
manual_dir="$HOME/.local/share/man/man1"
work_dir="$HOME/tellwick"
data_dir="$HOME/.local/share/tellwick-export"
# A line for each file placed: its checksum and size as cksum prints them,
# then its path.
manifest="$data_dir/installed"
uninstaller="$data_dir/install.sh"

changed=0

say() { printf '%s\n' "$*"; }
warn() { printf 'install.sh: %s\n' "$*" >&2; }
fail() {
  printf 'install.sh: %s\n' "$*" >&2
  exit 1
}

# The temporary being written, removed when the script ends before it is in
# place.
temporary=
trap '[ -z "$temporary" ] || rm -f "$temporary"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Writes standard input to TO with MODE through a fresh temporary beside it,
# so that a running watch never sees half a program, and renames it over TO:
# a link found at any name in the folder is replaced, never written through.
write_over() {
  to=$1
  mode=$2
  folder=$(dirname "$to")
  mkdir -p "$folder"
  temporary=$(mktemp "$folder/.$(basename "$to").XXXXXX")
  cat >"$temporary"
  chmod "$mode" "$temporary"
  mv -f "$temporary" "$to"
  temporary=
}

# A target that already holds the same bytes is not touched.
place() {
  from=$1
  to=$2
  mode=$3
  if [ -f "$to" ] && cmp -s "$from" "$to"; then
    say "already installed: $to"
    return 0
  fi
  write_over "$to" "$mode" <"$from"
  say "installed: $to"
  changed=1
}

# Calls COMMAND with the release's copy, the installed path and the mode of
# each file the script places.
for_each_file() {
  "$1" "$source_dir/$program_name" "$bin_dir/$program_name" 755
  "$1" "$source_dir/$unit_name" "$unit_dir/$unit_name" 644
  "$1" "$source_dir/$manual_name" "$manual_dir/$manual_name" 644
  # Last, so that an uninstall takes it away after the rest.
  "$1" "$source_dir/$script_name" "$uninstaller" 755
}

# The line of the list for FILE placed at PATH.
record_of() {  # FILE PATH
  printf '%s %s\n' "$(cksum <"$1")" "$2"
}

# Ours: a plain file, not a link, that holds what this release places or
# what the list says this script placed there.
is_ours() {  # PATH RELEASE_COPY
  [ -f "$1" ] && [ ! -L "$1" ] || return 1
  if [ -f "$2" ] && cmp -s "$2" "$1"; then
    return 0
  fi
  [ -f "$manifest" ] && grep -qxF -- "$(record_of "$1" "$1")" "$manifest"
}

check_not_in_the_way() {  # RELEASE_COPY PATH MODE
  [ -f "$1" ] || return 0
  if { [ -e "$2" ] || [ -L "$2" ]; } && ! is_ours "$2" "$1"; then
    warn "$2 is not a file this script placed, or it was changed since: left as it is"
    in_the_way=1
  fi
}

record_release_copy() {  # RELEASE_COPY PATH MODE
  if [ -f "$1" ]; then
    record_of "$1" "$2"
  fi
}

record_if_ours() {  # RELEASE_COPY PATH MODE
  if is_ours "$2" "$1"; then
    record_of "$2" "$2"
  fi
}

place_release_copy() {  # RELEASE_COPY PATH MODE
  if [ -f "$1" ]; then
    place "$@"
  fi
}

# The list is written only when it changes.
write_manifest() {  # LINES
  if [ -f "$manifest" ] && [ "$1" = "$(cat "$manifest")" ]; then
    return 0
  fi
  write_over "$manifest" 644 <<EOF
$1
EOF
}

remove_if_ours() {  # RELEASE_COPY PATH MODE
  if [ ! -e "$2" ] && [ ! -L "$2" ]; then
    say "not there: $2"
  elif is_ours "$2" "$1"; then
    rm -f "$2"
    say "removed: $2"
  else
    warn "kept $2: it is not a file this script placed, or it was changed since; delete it yourself if you no longer want it"
  fi
}

user_systemd_runs() {
  command -v systemctl >/dev/null 2>&1 && command -v systemd-escape >/dev/null 2>&1 &&
    systemctl --user show-environment >/dev/null 2>&1
}

instance_unit() {
  printf 'tellwick-export@%s.service' "$(systemd-escape --path "$work_dir")"
}

install_all() {
  if [ "$(cd "$source_dir" && pwd -P)" = "$(cd "$data_dir" 2>/dev/null && pwd -P)" ]; then
    fail "this copy only undoes the install (--uninstall): run install.sh from a release folder to install"
  fi
  [ -f "$source_dir/$program_name" ] || fail "$program_name is not in $source_dir"
  [ -f "$source_dir/$unit_name" ] || fail "$unit_name is not in $source_dir"

  in_the_way=0
  for_each_file check_not_in_the_way
  if [ "$in_the_way" -ne 0 ]; then
    fail "nothing was installed: move the files named above away (rename them to NAME.old, for instance) and run install.sh again"
  fi
  # The new files are on the list before they are placed, beside the old
  # ones, so that a run ended halfway leaves none that the next run refuses.
  write_manifest "$({ for_each_file record_if_ours; for_each_file record_release_copy; } | awk '!seen[$0]++')"
  for_each_file place_release_copy
  write_manifest "$(for_each_file record_if_ours)"
  if [ -d "$work_dir" ]; then
    say "already there: $work_dir"
  else
    mkdir -p "$work_dir"
    say "made the working folder: $work_dir"
  fi

  if user_systemd_runs; then
    unit=$(instance_unit)
    [ "$changed" -eq 0 ] || systemctl --user daemon-reload
    if systemctl --user is-enabled --quiet "$unit" 2>/dev/null && systemctl --user is-active --quiet "$unit"; then
      if [ "$changed" -eq 0 ]; then
        say "the watch already runs: $unit"
      else
        # The running watch still has the old program: it ends after the
        # cycle under way and the new one starts.
        systemctl --user restart "$unit"
        say "restarted the watch with the new files: $unit"
      fi
    else
      systemctl --user enable --now "$unit"
      say "started the watch, and it starts at every login: $unit"
    fi
    say "its status texts: journalctl --user -u '$unit' -f"
  else
    say "no systemd user instance runs in this session: start the watch by hand with"
    say "  cd ~/tellwick && ~/.local/bin/tellwick-export --watch"
  fi

  say ""
  say "Your exports will appear in $work_dir/log/ (settings in $work_dir/tellwick.ini)."
  say "The characters found: cd ~/tellwick && ~/.local/bin/tellwick-export --list"
  case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) say "$bin_dir is not on your PATH: call the program by its full path, or add the folder to PATH." ;;
  esac
  say "To undo: ~/.local/share/tellwick-export/install.sh --uninstall"
}

uninstall_all() {
  if user_systemd_runs; then
    unit=$(instance_unit)
    if systemctl --user is-enabled --quiet "$unit" 2>/dev/null || systemctl --user is-active --quiet "$unit"; then
      systemctl --user disable --now "$unit"
      say "stopped the watch and took it out of the login: $unit"
    fi
  fi
  for_each_file remove_if_ours
  rm -f "$manifest"
  rmdir "$data_dir" 2>/dev/null || true
  if user_systemd_runs; then
    systemctl --user daemon-reload
  fi
  say ""
  say "Kept $work_dir with your exports and tellwick.ini; delete it yourself if you no longer want them."
}

case "${1-}" in
  "")
    [ "$#" -eq 0 ] || { usage >&2; exit 2; }
    install_all
    ;;
  --uninstall)
    [ "$#" -eq 1 ] || { usage >&2; exit 2; }
    uninstall_all
    ;;
  -h | --help) usage ;;
  *)
    printf 'install.sh: unknown option: %s\n' "$1" >&2
    usage >&2
    exit 2
    ;;
esac
