#!/usr/bin/env bash
# Writes tellwick-export's manual page from the program's own --help and
# --version (help2man), with resources/linux/tellwick-export.h2m for what
# the help does not say.
# usage: make-manual.sh TELLWICK_EXPORT OUTPUT
set -euo pipefail
program="$(realpath "$1")"
output="$2"
include="$(dirname "$0")/../resources/linux/tellwick-export.h2m"
wrapper_dir="$(mktemp -d)"
trap 'rm -rf "$wrapper_dir"' EXIT

# help2man reads the help's paragraphs as the manual page's sections once
# scripts/help-for-man.py has put them in the form it knows; nothing else
# changes.
cat >"$wrapper_dir/tellwick-export" <<WRAPPER
#!/bin/sh
if [ "\$1" != --help ]; then exec "$program" "\$@"; fi
"$program" --help | "$(realpath "$(dirname "$0")")/help-for-man.py"
WRAPPER
chmod 755 "$wrapper_dir/tellwick-export"
help2man --no-info --no-discard-stderr --section=1 --manual="User Commands" \
  --include="$include" --output="$wrapper_dir/page.1" "$wrapper_dir/tellwick-export"
# The examples are commands to copy: shown as typed, unfilled, never
# stretched to the width of the page.
awk '
  /^\.SH / { if (examples) print ".EE"; examples = ($0 == ".SH EXAMPLES"); print; if (examples) print ".EX"; next }
  examples && /^\.(IP|PP)$/ { next }
  { print }
  END { if (examples) print ".EE" }' "$wrapper_dir/page.1" >"$output"
