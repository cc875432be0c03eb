#!/usr/bin/env python3
"""Checks that every Persian text in the sources reaches the translator.

Runs lupdate over the source tree into a scratch file and fails when a Persian string literal
of the C++ or QML code is not one of the texts lupdate found (so it is not inside tr(), qsTr()
or a translate call), or when the committed translation source no longer lists exactly the
texts of the code (run the update_translations target).

usage: check_texts.py LUPDATE SOURCE_DIR TS_FILE
"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

# Texts that are not shown: what the service receives as the comment when the user typed none.
NOT_SHOWN = {"نظری وارد نشده است"}

PERSIAN = re.compile("[\u0600-\u06ff]")
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)")


def unescape(body):
    def one(match):
        code = match.group(1)
        if code[0] in "ux" and len(code) > 1:
            return chr(int(code[1:], 16))
        return {"n": "\n", "t": "\t"}.get(code, code)

    return ESCAPE.sub(one, body)


def literals(text):
    """(line, text) of each quoted literal outside comments."""
    found = []
    line = 1
    i = 0
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "'" and i > 0 and text[i - 1].isalnum():
            i += 1  # a C++ digit separator
        elif c in "\"'":
            j = i + 1
            while j < len(text) and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            # Literals that only white space separates are one (the compiler joins them).
            if found and found[-1][2] == c and not text[found[-1][3]:i].strip():
                start_line, joined, _, _ = found[-1]
                found[-1] = (start_line, joined + unescape(text[i + 1:j]), c, j + 1)
            else:
                found.append((line, unescape(text[i + 1:j]), c, j + 1))
            i = j + 1
        else:
            if c == "\n":
                line += 1
            i += 1
    return [(line, literal) for line, literal, _, _ in found]


def messages(ts_file):
    root = ElementTree.parse(ts_file).getroot()
    return [(context.findtext("name"), message) for context in root.iter("context")
            for message in context.iter("message")]


def sources(ts_file):
    return {(context, message.findtext("source")) for context, message in messages(ts_file)}


def found_in_files(ts_file):
    """The texts lupdate found, with the real path of each file it found them in."""
    folder = os.path.dirname(ts_file)
    return {(os.path.realpath(os.path.join(folder, location.get("filename"))),
             message.findtext("source"))
            for _, message in messages(ts_file) for location in message.iter("location")}


def main():
    lupdate, source_dir, ts_file = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as scratch:
        generated = os.path.join(scratch, "check.ts")
        subprocess.run([lupdate, "-silent", "-source-language", "fa", "-extensions", "cpp,h,qml",
                        source_dir, "-ts", generated], check=True)
        found = sources(generated)
        translated = found_in_files(generated)

    faults = []
    for folder, _, names in os.walk(source_dir):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h", ".qml")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                for line, text in literals(source.read()):
                    if (PERSIAN.search(text) and text not in NOT_SHOWN
                            and (os.path.realpath(path), text) not in translated):
                        faults.append(f"{os.path.relpath(path, source_dir)}:{line}: "
                                      f"\"{text}\" does not go through the translator")
    committed = sources(ts_file)
    for context, text in sorted(found - committed):
        faults.append(f"{ts_file}: lacks \"{text}\" ({context}); build update_translations")
    for context, text in sorted(committed - found):
        faults.append(f"{ts_file}: still lists \"{text}\" ({context}); build update_translations")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
