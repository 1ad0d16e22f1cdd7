#!/usr/bin/env bash
# Writes the two files Debian asks of every package into its doc folder:
# copyright, in the machine-readable form, from LICENSE; and changelog.gz,
# one entry for the version packed, dated by SOURCE_DATE_EPOCH so that the
# package depends only on its sources.
# usage: debian-doc.sh DOC_FOLDER VERSION "NAME <E-MAIL>"
set -euo pipefail
doc="$1"
version="$2"
maintainer="$3"
license="$(dirname "$0")/../LICENSE"

holder="$(sed -n 's/^Copyright (c) //p' "$license" | head -n 1)"
[ -n "$holder" ] || { echo "debian-doc.sh: no copyright line in LICENSE" >&2; exit 1; }
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: Tellwick"
  echo
  echo "Files: *"
  echo "Copyright: $holder"
  echo "License: Expat"
  echo
  echo "License: Expat"
  # The permission text without the title and copyright lines above it; an
  # empty line is a lone dot in this form.
  sed -n '/^Permission is hereby granted/,$p' "$license" | sed -e 's/^$/./' -e 's/^/ /'
} >"$doc/copyright"
chmod 644 "$doc/copyright"

{
  echo "tellwick-export ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version of Tellwick's exporter for Linux."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@${SOURCE_DATE_EPOCH:?}")"
} | gzip -9n >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
