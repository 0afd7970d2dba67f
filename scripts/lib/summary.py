#!/usr/bin/env python3
"""Prints the short account of a model that scripts/demo.sh shows: the counts,
every framed text cell by cell with its anchor, and the saved views.

Reads the JSON of `qeltviz info --json` on stdin (docs/qeltviz.md)."""

import json
import sys

CELL_SEPARATOR = "\u25c6"


def plural(count, word, words=None):
    return f"{count:,} {word if count == 1 else (words or word + 's')}"


def point(values):
    if values is None or any(v is None for v in values):
        return "(unknown)"
    return "(" + ", ".join(f"{v:.4g}" for v in values) + ")"


def print_counts(model):
    c = model["counts"]
    print(f"  unit: {model['unit']}")
    print(f"  geometry: {plural(c['nodes'], 'node')}, {plural(c['meshBodies'], 'mesh body', 'mesh bodies')} "
          f"with {plural(c['faces'], 'face')} ({plural(c['triangles'], 'triangle')}) "
          f"and {plural(c['edges'], 'edge')}" + (f"; {plural(c['wires'], 'wire')} in wire bodies" if c["wires"] else ""))
    groups = {}
    for body in model["pmi"]:
        groups[body["group"]] = groups.get(body["group"], 0) + 1
    by_group = ", ".join(f"{count} {group}" for group, count in groups.items())
    print(f"  PMI: {plural(c['pmiBodies'], 'body', 'bodies')}" + (f" ({by_group})" if by_group else "")
          + f", {plural(c['texts'], 'text')} after the split into cells")
    if c.get("droppedGlyphTriangles"):
        print(f"  dropped: {plural(c['droppedGlyphTriangles'], 'filled glyph triangle')} "
              "(the texts come from the PMI's meaning instead)")
    print(f"  {plural(c['views'], 'saved view')}, {plural(c['captures'], 'capture')}")


def print_framed_texts(model):
    framed = [body for body in model["pmi"] if any(CELL_SEPARATOR in sent for sent in body["sentTexts"])]
    if not framed:
        return
    print(f"\nframed texts ({len(framed)}), each sent as one text with its cells split by U+25C6 (\u25c6)\n"
          "and read back cell by cell; anchors in the PMI node's frame:")
    for body in framed:
        sent = ", ".join(f"\"{sent}\"" for sent in body["sentTexts"])
        print(f"  {body['pid']} \"{body['name']}\", sent as {sent}")
        for index, text in enumerate(body["texts"]):
            print(f"    cell {index + 1} \"{text['text']}\" at {point(text['anchor'])}")


def print_views(model):
    """A saved view comes as a view and a capture of the same name: it is
    printed once, with the capture's camera."""
    if not model["views"] and not model["captures"]:
        return
    print("\nsaved views:")
    captured = {capture["name"] for capture in model["captures"]}
    for view in model["views"]:
        if view["name"] not in captured:
            print(f"  \"{view['name']}\": shows {plural(len(view['annotationPIDs']), 'annotation')}")
    for capture in model["captures"]:
        camera = capture.get("camera")
        where = ""
        if camera:
            where = (f", {camera['projection']} camera at {point(camera['eye'])} "
                     f"looking at {point(camera['target'])}")
        print(f"  \"{capture['name']}\"{where}; shows "
              f"{plural(len(capture['annotationPIDs']), 'annotation')}")


def main():
    model = json.load(sys.stdin)
    print_counts(model)
    print_framed_texts(model)
    print_views(model)


if __name__ == "__main__":
    main()
