#!/usr/bin/python3
"""Gives an open-licence font the family name the application's text formats use."""

import sys

from fontTools.ttLib import TTFont


def rename(source, target, family, style):
    font = TTFont(source)
    full = family if style == "Regular" else f"{family} {style}"
    postscript = f"{family}-{style}"
    names = {1: family, 2: style, 3: f"{postscript};assetgen", 4: full, 6: postscript}
    table = font["name"]
    # Typographic family and subfamily would otherwise keep announcing the old family.
    for record in list(table.names):
        if record.nameID in (16, 17, 21, 22):
            table.removeNames(nameID=record.nameID)
    for name_id, value in names.items():
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    font.save(target)


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: rename_font.py SOURCE TARGET FAMILY STYLE")
    rename(*sys.argv[1:])


if __name__ == "__main__":
    main()
