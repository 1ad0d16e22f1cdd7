#!/usr/bin/env python3
"""Reads tellwick-export --help on standard input and writes it in the form
help2man reads, for the manual page's sections (scripts/make-manual.sh):
  - the usage lines in the GNU form, "Usage: A" then "  or:  B";
  - the paragraph on the standard streams beside the description, not after
    the filters;
  - "Exit status: 0 when ...; 1 when ..." as a section of its own, a status
    a line;
  - the examples parted by blank lines, so that each stays a line of its own.
Nothing else changes."""
import re
import sys

paragraphs = sys.stdin.read().rstrip("\n").split("\n\n")
out = []
for paragraph in paragraphs:
    lines = paragraph.split("\n")
    if lines[0] == "usage:":
        usage = [line.strip() for line in lines[1:]]
        lines = ["Usage: " + usage[0]] + ["  or:  " + line for line in usage[1:]]
    elif lines[0].startswith("Exit status: "):
        text = " ".join(line.strip() for line in lines)[len("Exit status: "):].rstrip(".")
        statuses = re.split(r";\s+(?=\d+ )", text)
        lines = ["*Exit status*"] + [re.sub(r"^(\d+) ", r"  \1   ", status) for status in statuses]
    elif lines[0] == "Examples:":
        lines = [lines[0]] + [example + "\n" for example in lines[1:]]
    out.append("\n".join(lines))

# The standard streams are part of what the program is: after the
# description's first paragraph, before the commands.
streams = next((i for i, p in enumerate(out) if p.startswith("Standard output receives")), None)
if streams is not None and streams > 2:
    out.insert(2, out.pop(streams))
sys.stdout.write("\n\n".join(out).rstrip("\n") + "\n")
