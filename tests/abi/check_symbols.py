#!/usr/bin/env python3
"""Fails when the visualization library exports more than its published classes.

Lists the dynamic symbols the library defines (nm -D --defined-only) and sorts
each one by its outermost scope, read from the mangled name:

  - a class declared in the library's published headers (include/): allowed;
  - a class or namespace of the platform libraries (platform/) or of the C++
    standard library: allowed only as a weak copy (inline functions and
    template instances the compiler emits wherever they are used);
  - type information of a function type (what -fsanitize=function emits):
    allowed as a weak copy;
  - anything else, above all a free function or variable at global scope or an
    exported class that no published header declares: a failure.

It also fails when a published class exports nothing at all (its declaration
lacks QELT_VIS_API, so users of the library cannot link against it).

Usage: check_symbols.py <nm> <library.so> <include dir> <platform dir> [--expect-faults NAME...]

With --expect-faults the check tests itself: it succeeds only when it reports
a fault for every NAME (a library built to export what must be refused).
"""

import pathlib
import re
import subprocess
import sys

DECLARATION = re.compile(r"^\s*(?:class|struct)\s+(?:QELT_\w+_API\s+)?(\w+)\s*(?:final\s*)?[:{]", re.M)
MACRO = re.compile(r"^[ \t]*#(?:.*\\\n)*.*$", re.M)  # preprocessor lines with their continuations
HANDLE = re.compile(r"^\s*QELT_VIS_DECLARE_HANDLE\(\s*(\w+)\s*,", re.M)
NAMESPACE = re.compile(r"^\s*namespace\s+(\w+)\s*\{", re.M)
WEAK = set("WVuv")
ASAN_ODR_PREFIX = "__odr_asan."
STANDARD = {"std", "__gnu_cxx", "__cxxabiv1"}
# Type information of a function type, which Clang's -fsanitize=function emits
# (weak) for every function it checks calls to; it belongs to no scope.
FUNCTION_TYPE = "<function type>"



def declared_names(directory, with_namespaces):
    names = set()
    for header in sorted(pathlib.Path(directory).glob("*.h")):
        text = MACRO.sub("", header.read_text(encoding="utf-8"))
        names.update(DECLARATION.findall(text))
        names.update(HANDLE.findall(text))
        if with_namespaces:
            names.update(NAMESPACE.findall(text))
    return names


def read_number(text, pos):
    """Reads a mangled call-offset number (optional 'n' sign) and its '_'."""
    if text.startswith("n", pos):
        pos += 1
    while pos < len(text) and text[pos].isdigit():
        pos += 1
    if not text.startswith("_", pos):
        raise ValueError("bad call offset")
    return pos + 1


def source_name(text, pos):
    digits = re.match(r"\d+", text[pos:])
    if not digits:
        return None
    start = pos + len(digits.group())
    return text[start : start + int(digits.group())]


def outer_scope(text, pos):
    """Outermost scope of the name that starts at `pos`, or None for a name at
    global scope (a free function or variable)."""
    if text.startswith("N", pos):
        pos += 1
        while pos < len(text) and text[pos] in "rVKRO":
            pos += 1
        if text.startswith("St", pos):
            return "std"
        if text.startswith("S", pos):
            return "std"  # the only substitution possible here: Sa, Sb, Ss, Si, So, Sd
        return source_name(text, pos)
    if text.startswith("St", pos):
        return "std"
    return None


def scope_of(mangled):
    """Returns (kind, scope): kind is 'type' for vtables and type information
    and 'entity' for functions and variables."""
    if not mangled.startswith("_Z"):
        return "entity", None
    pos = 2
    while True:
        if mangled.startswith(("TV", "TI", "TS", "TT"), pos):
            pos += 2
            if mangled.startswith(("F", "DoF"), pos):
                return "type", FUNCTION_TYPE
            if mangled[pos].isdigit():
                return "type", source_name(mangled, pos)
            return "type", outer_scope(mangled, pos)
        if mangled.startswith("TC", pos):
            pos += 2
            return "type", outer_scope(mangled, pos) or source_name(mangled, pos)
        if mangled.startswith("Th", pos):
            pos = read_number(mangled, pos + 2)
            continue
        if mangled.startswith("Tv", pos):
            pos = read_number(mangled, read_number(mangled, pos + 2))
            continue
        if mangled.startswith("Tc", pos):
            pos += 2
            for _ in range(2):
                kind = mangled[pos]
                pos = read_number(mangled, pos + 1)
                if kind == "v":
                    pos = read_number(mangled, pos)
            continue
        if mangled.startswith("GV", pos):
            pos += 2
            continue
        return "entity", outer_scope(mangled, pos)


def demangle(names):
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


def main():
    arguments = sys.argv[1:]
    expected_faults = None
    if "--expect-faults" in arguments:
        at = arguments.index("--expect-faults")
        expected_faults = arguments[at + 1 :]
        arguments = arguments[:at]
    if len(arguments) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    nm, library, include_dir, platform_dir = arguments
    published = declared_names(include_dir, with_namespaces=False)
    platform = declared_names(platform_dir, with_namespaces=True)
    listing = subprocess.run([nm, "-D", "--defined-only", library], capture_output=True, text=True, check=True)

    faults = []
    tolerated = 0
    exported = 0
    exporting = set()
    for line in listing.stdout.splitlines():
        fields = line.split()
        if len(fields) != 3:
            continue
        _, letter, mangled = fields
        if letter in "AU" or "@" in mangled:
            continue  # absolute markers and version nodes
        # AddressSanitizer adds one ODR indicator per exported variable; it
        # belongs to the scope of that variable.
        kind, scope = scope_of(mangled[len(ASAN_ODR_PREFIX):] if mangled.startswith(ASAN_ODR_PREFIX) else mangled)
        if scope in published:
            exported += 1
            exporting.add(scope)
        elif (scope in platform or scope in STANDARD or scope == FUNCTION_TYPE) and letter in WEAK:
            tolerated += 1
        elif scope is None:
            faults.append((mangled, "free function or variable"))
        elif kind == "type":
            faults.append((mangled, "class '%s' is not declared in a published header" % scope))
        else:
            faults.append((mangled, "member of '%s', which is not declared in a published header" % scope))

    readable = demangle([mangled for mangled, _ in faults]) if faults else []
    if expected_faults is not None:
        missed = [name for name in expected_faults if not any(name in text for text in readable)]
        if missed or not expected_faults:
            print("symbol check missed: " + " ".join(missed))
            return 1
        print("symbol check reports every planted fault: " + " ".join(expected_faults))
        return 0
    silent = sorted(published - exporting)
    if faults or silent:
        if faults:
            print("%s exports %d symbol(s) outside its published classes:" % (library, len(faults)))
        for (mangled, reason), name in zip(faults, readable):
            print("  %s  [%s]  (%s)" % (name, mangled, reason))
        for name in silent:
            print("  %s is published but exports nothing (is QELT_VIS_API missing?)" % name)
        return 1
    print("symbol check: %d symbols of published classes, %d weak copies of platform or standard "
          "inline code, none outside the published classes" % (exported, tolerated))
    return 0


if __name__ == "__main__":
    sys.exit(main())
