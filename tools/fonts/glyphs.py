#!/usr/bin/env python3
"""Collects the characters the game can put on screen, for cutting its fonts down to them.

    glyphs.py --out FILE PATH...

Every character outside plain ASCII found in the files under each PATH (the language tables, scene
data, the components and the engine); all of printable ASCII, since numbers, names and punctuation
are put together at run time; and the whole Russian alphabet,
a few kilobytes that keep a Russian text drawn wherever it comes from. FILE is UTF-8, rewritten
only when the set changes, so that the fonts are cut again only then.
"""
import os
import sys

TEXT_EXTENSIONS = {'.json', '.txt', '.cpp', '.h', '.tsv', '.csv'}


def characters_in(path):
    found = set()
    for root, _, files in os.walk(path) if os.path.isdir(path) else [('', None, [path])]:
        for name in files:
            file = os.path.join(root, name) if root else name
            if os.path.splitext(file)[1] not in TEXT_EXTENSIONS:
                continue
            with open(file, encoding='utf-8', errors='replace') as f:
                found.update(c for c in f.read() if ord(c) > 0x7e and c.isprintable() and c != '\ufffd')
    return found


def main(argv):
    if len(argv) < 3 or argv[0] != '--out':
        sys.stderr.write(__doc__)
        return 2
    out, paths = argv[1], argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7f)}
    chars |= {chr(c) for c in range(ord('А'), ord('я') + 1)} | {'Ё', 'ё'}
    for path in paths:
        if os.path.exists(path):
            chars |= characters_in(path)
    text = ''.join(sorted(chars)) + '\n'
    try:
        with open(out, encoding='utf-8') as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(out + '.tmp', out)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
