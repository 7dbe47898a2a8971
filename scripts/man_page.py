#!/usr/bin/python3
"""Writes mppcat's man page from its own --help, so that the page and the option table agree.

Usage: man_page.py MPPCAT VERSION OUT.1
"""
import re
import subprocess
import sys


def roff(text):
    # Backslashes and leading dots or quotes would be read as roff requests.
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return re.sub(r"^([.'])", r"\\&\1", text)


def main():
    mppcat, version, out = sys.argv[1:4]
    help_text = subprocess.run([mppcat, "--help"], check=True, capture_output=True, text=True).stdout
    lines = help_text.splitlines()
    page = [f'.TH MPPCAT 1 "" "mppcat {version}" "User Commands"', ".SH NAME",
            "mppcat \\- read Microsoft Project (.mpp) files", ".SH SYNOPSIS",
            ".B mppcat\n[\\fIOPTIONS\\fR] \\fIPATH\\fR...", ".SH DESCRIPTION"]
    section = None
    for line in lines:
        stripped = line.strip()
        if not stripped:
            continue
        heading = re.match(r"^(Usage|Positionals|Options|Examples|Exit codes):?(.*)$", stripped)
        if heading and not line.startswith(" "):
            section = heading.group(1)
            if section == "Usage":
                continue
            page.append(".SH " + section.upper())
            rest = heading.group(2).strip()
            if rest:
                page.append(roff(rest))
            continue
        option = re.match(r"^\s+(\S.*?)\s{2,}(\S.*)$", line)
        if section in ("Options", "Positionals", "Examples") and option:
            page += [".TP", ".B " + roff(option.group(1)), roff(option.group(2))]
        elif section == "Options" and stripped.startswith("-"):
            # A long option name has its description on the next line.
            page += [".TP", ".B " + roff(stripped)]
        else:
            page.append(roff(stripped))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
