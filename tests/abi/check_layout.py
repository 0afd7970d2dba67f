#!/usr/bin/env python3
"""Compares the binary layout of the published classes with tests/abi/layout.txt.

Compiles the umbrella header with GCC's -fdump-lang-class and checks, for every
class of the table whose header exists, the chain of base classes and the order
of the virtual slots. Fails on any difference, on a class of the table missing
from the umbrella header although its header exists, and on a class declared
in include/ that the table does not know.

Usage: check_layout.py --compiler g++ --include <dir> --platform <dir> --table layout.txt
                       [--keep <dump file>]
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

DECLARATION = re.compile(r"^\s*(?:class|struct)\s+(?:QELT_\w+_API\s+)?(\w+)\s*(?:final\s*)?[:{]", re.M)
MACRO = re.compile(r"^[ \t]*#(?:.*\\\n)*.*$", re.M)  # preprocessor lines with their continuations
HANDLE = re.compile(r"^\s*QELT_VIS_DECLARE_HANDLE\(\s*(\w+)\s*,", re.M)
UNNAMED = {"__cxa_pure_virtual", "__cxa_deleted_virtual"}
ABSTRACT_DESTRUCTOR = "~(abstract)"


class Expected:
    def __init__(self, name, base, line):
        self.name = name
        self.base = base
        self.line = line
        self.slots = []  # words: "~", "Name", "Class::Name" or a tuple (free-order group)


def parse_table(path):
    classes = {}
    current = None
    for number, raw in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        if words[0] == "class":
            if len(words) not in (2, 4) or (len(words) == 4 and words[2] != ":"):
                raise SystemExit("%s:%d: expected 'class <Name> [: <Base>]'" % (path, number))
            current = Expected(words[1], words[3] if len(words) == 4 else None, number)
            classes[current.name] = current
        elif words[0] == "handles":
            for kind in words[1:]:
                for prefix in ("QELTVisualization", "QELTDefaultVisualization"):
                    name = prefix + kind + "Handle"
                    classes[name] = Expected(name, "QELTReferenceHandle", number)
            current = None
        elif raw[0].isspace() and current is not None:
            current.slots.extend(parse_slots(line, path, number))
        else:
            raise SystemExit("%s:%d: cannot read '%s'" % (path, number, raw))
    return classes


def parse_slots(line, path, number):
    slots = []
    group = None
    for word in line.split():
        if word.startswith("{"):
            group = []
            word = word[1:]
        closing = word.endswith("}")
        word = word.rstrip("}")
        if group is not None:
            if word:
                group.append(word)
            if closing:
                slots.append(tuple(group))
                group = None
        else:
            slots.append(word)
    if group is not None:
        raise SystemExit("%s:%d: unclosed '{'" % (path, number))
    return slots


def published_classes(include_dir):
    names = {}
    for header in sorted(pathlib.Path(include_dir).glob("*.h")):
        text = MACRO.sub("", header.read_text(encoding="utf-8"))
        for name in DECLARATION.findall(text) + HANDLE.findall(text):
            names[name] = header.name
    return names


def header_of(name):
    return (name[: -len("Handle")] if name.endswith("Handle") else name) + ".h"


def dump_classes(compiler, include_dir, platform_dir, keep):
    work = pathlib.Path(tempfile.mkdtemp())
    try:
        source = work / "umbrella.cpp"
        source.write_text('#include "QELTVisualizationRep.h"\n', encoding="utf-8")
        command = [compiler, "-std=c++17", "-fsyntax-only", "-fdump-lang-class", "-DQELT_VIS_SHARED",
                   "-DQELT_BASE_SHARED", "-DQELT_MIVOR_SHARED", "-I", str(pathlib.Path(include_dir).resolve()),
                   "-I", str(pathlib.Path(platform_dir).resolve()),
                   source.name]
        if subprocess.run(command, cwd=work).returncode != 0:
            raise SystemExit("layout: %s could not compile the umbrella header" % compiler)
        dumps = list(work.glob("*.class"))
        if len(dumps) != 1:
            raise SystemExit("expected one class dump from %s, found %d" % (compiler, len(dumps)))
        text = dumps[0].read_text(encoding="utf-8", errors="replace")
        if keep:
            pathlib.Path(keep).write_text(text, encoding="utf-8")
        return text
    finally:
        shutil.rmtree(work)


def parse_dump(text):
    """Returns {class: ancestors in order} and {class: vtable function entries}."""
    chains, vtables = {}, {}
    for block in text.split("\n\n"):
        lines = block.strip("\n").splitlines()
        if not lines:
            continue
        if lines[0].startswith("Class "):
            name = lines[0][len("Class "):].strip()
            hierarchy = [re.match(r"(.*?) \(0x", line).group(1) for line in lines if re.match(r"\S.*? \(0x", line)]
            chains[name] = hierarchy[1:]
        elif lines[0].startswith("Vtable for "):
            name = lines[0][len("Vtable for "):].strip()
            entries = []
            for line in lines[2:]:
                match = re.match(r"\d+\s+\(int \(\*\)\(\.\.\.\)\)(.*)$", line)
                if match:
                    entries.append(match.group(1).strip())
                elif re.match(r"\d+\s+0$", line):
                    # GCC leaves the destructor entries of an abstract class empty.
                    entries.append(ABSTRACT_DESTRUCTOR)
            # Entry 0 is the offset to top and entry 1 the type information;
            # a secondary vtable would begin again with an offset.
            functions = []
            for entry in entries[2:]:
                if re.match(r"^-?\d+$", entry) or entry.startswith("(& _ZTI"):
                    break
                functions.append(entry)
            vtables[name] = functions
    return chains, vtables


def expected_chain(name, table):
    chain = []
    base = table[name].base
    while base is not None:
        chain.append(base)
        if base not in table:
            break
        base = table[base].base
    return chain


def expected_slots(name, table):
    lineage = [name] + expected_chain(name, table)
    slots = []
    for cls in reversed(lineage):
        if cls in table:
            for word in table[cls].slots:
                if word == "~":
                    slots.extend(["~", "~"])
                else:
                    slots.append(word)
    return slots


def entry_matches(word, entry):
    simple = entry.rsplit("::", 1)[-1]
    if word == "~":
        return simple.startswith("~") or entry == ABSTRACT_DESTRUCTOR
    if "::" in word:
        return entry == word
    return simple == word or entry in UNNAMED


def compare_slots(expected, actual):
    """Returns a description of the first difference, or None."""
    position = 0
    for word in expected:
        if isinstance(word, tuple):
            window = actual[position : position + len(word)]
            remaining = list(word)
            for entry in window:
                found = next((w for w in remaining if entry_matches(w, entry)), None)
                if found is None:
                    return "slot %d: expected one of {%s}, found %s" % (position, " ".join(word), entry)
                remaining.remove(found)
            if remaining:
                return "slot %d: missing %s" % (position + len(window), " ".join(remaining))
            position += len(word)
            continue
        if position >= len(actual):
            return "slot %d: expected %s, the vtable ends" % (position, word)
        if not entry_matches(word, actual[position]):
            return "slot %d: expected %s, found %s" % (position, word, actual[position])
        position += 1
    if position < len(actual):
        return "slot %d: unexpected extra slot %s" % (position, " ".join(actual[position:]))
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("--platform", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--keep")
    args = parser.parse_args()

    table = parse_table(args.table)
    published = published_classes(args.include)
    chains, vtables = parse_dump(dump_classes(args.compiler, args.include, args.platform, args.keep))
    include_dir = pathlib.Path(args.include)

    faults, skipped, checked = [], [], 0
    for name in sorted(published):
        if name not in table:
            faults.append("%s (declared in %s) is not in the layout table" % (name, published[name]))
    for name in sorted(table):
        header = header_of(name)
        in_include = (include_dir / header).exists()
        if not in_include and name not in chains:
            skipped.append(name)
            continue
        if name not in chains:
            faults.append("%s: %s exists but the umbrella header does not declare the class" % (name, header))
            continue
        checked += 1
        chain = expected_chain(name, table)
        if chains[name] != chain:
            faults.append("%s: bases %s, expected %s" % (name, " -> ".join(chains[name]) or "none",
                                                         " -> ".join(chain) or "none"))
        difference = compare_slots(expected_slots(name, table), vtables.get(name, []))
        if difference:
            faults.append("%s: %s\n      actual slots: %s" % (name, difference,
                                                             " ".join(vtables.get(name, [])) or "none"))

    for fault in faults:
        print("layout: " + fault)
    if skipped:
        print("layout: not checked yet (header not in include/): " + " ".join(skipped))
    print("layout check: %d classes checked, %d skipped, %d differences" % (checked, len(skipped), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
