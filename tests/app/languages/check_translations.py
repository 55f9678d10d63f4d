#!/usr/bin/env python3
"""The program's translation sources hold exactly the texts of its sources.

Runs lupdate over the program folder into a temporary file and compares its
texts (context, source, comment, plural) with each .ts file given: a text
that a file lacks (a new tr() text nobody ran update_translations for) or
still holds after it left the sources fails. A translation file marks every
text it does not translate as unfinished; the base file (--base) translates
every text.

usage: check_translations.py LUPDATE APP_DIR --base BASE.ts OTHER.ts ...
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

LUPDATE_OPTIONS = ["-silent", "-locations", "none", "-disable-heuristic", "sametext",
                   "-disable-heuristic", "similartext", "-disable-heuristic", "number"]


def messages(path):
    """{(context, source, comment, numerus): translation element} of a .ts file."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            key = (name, message.findtext("source", ""), message.findtext("comment", ""),
                   message.get("numerus") == "yes")
            found[key] = message.find("translation")
    return found


def translated(translation):
    if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
        return False
    forms = translation.findall("numerusform")
    texts = [f.text or "" for f in forms] if forms else [translation.text or ""]
    return all(texts)


def describe(key):
    context, source, comment, _ = key
    return f"  {context}: \"{source}\"" + (f" ({comment})" if comment else "")


def main(argv):
    lupdate, app_dir = argv[1], argv[2]
    base = None
    files = []
    rest = argv[3:]
    while rest:
        if rest[0] == "--base":
            base = rest[1]
            files.append(base)
            rest = rest[2:]
        else:
            files.append(rest.pop(0))
    with tempfile.TemporaryDirectory() as folder:
        fresh_path = Path(folder) / "fresh.ts"
        subprocess.run([lupdate, *LUPDATE_OPTIONS, app_dir, "-ts", str(fresh_path)], check=True,
                       stdout=subprocess.DEVNULL)
        fresh = set(messages(fresh_path))
    if not fresh:
        print("lupdate found no text in", app_dir)
        return 1
    failures = 0
    for path in files:
        held = messages(path)
        live = {k: t for k, t in held.items()
                if t is None or t.get("type") not in ("obsolete", "vanished")}
        missing = sorted(fresh - set(live))
        stale = sorted(set(live) - fresh)
        if missing:
            failures += 1
            print(f"{path}: {len(missing)} text(s) of the sources missing "
                  "(run the build target update_translations):")
            print("\n".join(describe(k) for k in missing))
        if stale:
            failures += 1
            print(f"{path}: {len(stale)} text(s) no longer in the sources "
                  "(run the build target update_translations):")
            print("\n".join(describe(k) for k in stale))
        unmarked = sorted(k for k, t in live.items()
                          if t is not None and t.get("type") != "unfinished" and not translated(t))
        if unmarked:
            failures += 1
            print(f"{path}: {len(unmarked)} empty translation(s) not marked unfinished:")
            print("\n".join(describe(k) for k in unmarked))
        if path == base:
            untranslated = sorted(k for k, t in live.items() if not translated(t))
            if untranslated:
                failures += 1
                print(f"{path}: the base leaves {len(untranslated)} text(s) untranslated:")
                print("\n".join(describe(k) for k in untranslated))
        done = sum(1 for t in live.values() if translated(t))
        print(f"{path}: {len(live)} texts, {done} translated, {len(live) - done} unfinished")
    print(f"{len(fresh)} texts in the sources")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
