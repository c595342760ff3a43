#!/usr/bin/env python3
"""Writes the Debian changelog of the package from CHANGELOG.md:
    tools/debian-changelog.py CHANGELOG.md VERSION "Name <address>" OUTPUT
The section "## VERSION (YYYY-MM-DD)" becomes the Debian entry; the older
sections follow after "Old Changelog:", as they were written."""
import email.utils
import datetime
import re
import sys

source, version, maintainer, output = sys.argv[1:5]
sys.stdout = open(output, "w", encoding="utf-8")
text = open(source, encoding="utf-8").read()
sections = re.split(r"^## ", text, flags=re.M)[1:]
heading = re.compile(r"^" + re.escape(version) + r" \((\d{4}-\d{2}-\d{2})\)\s*$")
for index, section in enumerate(sections):
    first, _, body = section.partition("\n")
    match = heading.match(first)
    if match:
        break
else:
    sys.exit(f"CHANGELOG.md has no section '## {version} (date)'")

day = datetime.datetime.strptime(match.group(1), "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
items = []
for line in body.strip().splitlines():
    if line.startswith("- "):
        items.append(line[2:].strip())
    elif line.strip():
        items[-1] += " " + line.strip()

print(f"velkaro ({version}) unstable; urgency=medium\n")
for item in items:
    # Debian wraps its entries within 80 columns.
    lines, line = [], "  *"
    for word in item.split():
        if len(line) + 1 + len(word) > 78:
            lines.append(line)
            line = "   "
        line += " " + word
    lines.append(line)
    print("\n".join(lines))
print(f"\n -- {maintainer}  {email.utils.format_datetime(day)}\n")
older = sections[index + 1:]
if older:
    print("Old Changelog:\n")
    for section in older:
        print("## " + section.rstrip() + "\n")
