#!/usr/bin/python3
"""Checks that the filter's folders, and the host's, include one another only downward.

The filter's folders stand in layers: frame and io at the bottom, storage and values above
them, the calendar table and the lookup tables above those (what one record kind's rows take from
another's records), the record kinds (tasks, resources, assignments, the document properties and
the calendar sections) above that, and sections and document at the top. The host's stand in three above
its public header: the services the filter imports, then the model (the output sinks and the
document model), then the API (the driver and the public API). A file may include headers of
its own layer and of the layers below it; every '#include "TREE/FOLDER/..."' that reaches a
higher layer is reported with its file and line. The folders of a layer of siblings (the record
kinds) include none of one another: what two kinds share lies in a layer below them. A folder
that no layer lists is reported too, so that a new folder gets its place in the order.

usage: include_layers.py [--host] [DIR]   (default: the filter/ folder beside this script's;
                                           --host: DIR is a host/ folder, by default that one)
Exit status: 0 when every include runs downward, 1 otherwise.
"""

import pathlib
import re
import sys

KINDS = ("tasks", "resources", "assignments", "properties", "calendar_rows")
LAYERS = (
    ("frame", "io"),
    ("storage", "values"),
    ("calendars", "lookups"),
    KINDS,
    ("sections", "document"),
)
# Groups of siblings: folders of one layer that include none of one another.
SIBLINGS = (KINDS,)
# The installed public header (include/mppfilter/) sits below everything: it includes no header
# of the host's inside.
HOST_LAYERS = (
    ("include",),
    ("services",),
    ("model",),
    ("api",),
)
SOURCES = (".h", ".cpp")


def upward_edges(tree_dir, tree="filter", layers=LAYERS, siblings=SIBLINGS):
    """Yields (file, line number, text of the problem) for each include against the order."""
    layer_of = {folder: level for level, folders in enumerate(layers) for folder in folders}
    group_of = {folder: group for group, folders in enumerate(siblings) for folder in folders}
    include = re.compile(r'^\s*#\s*include\s*"' + tree + r'/([^/"]+)/[^"]*"')
    root = pathlib.Path(tree_dir)
    for path in sorted(p for p in root.rglob("*") if p.suffix in SOURCES and p.is_file()):
        relative = path.relative_to(root)
        if len(relative.parts) < 2:
            continue  # files at the top of the tree (none are sources) belong to no layer
        folder = relative.parts[0]
        if folder not in layer_of:
            yield relative, 0, f"folder {folder}/ has no place in the layer order"
            continue
        level = layer_of[folder]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), start=1):
            match = include.match(line)
            if match is None:
                continue
            target = match.group(1)
            if target not in layer_of:
                yield relative, number, f"includes {target}/, which has no place in the layer order"
            elif layer_of[target] > level:
                yield relative, number, f"{folder}/ (layer {level}) includes {target}/ (layer {layer_of[target]})"
            elif target != folder and folder in group_of and group_of.get(target) == group_of[folder]:
                yield relative, number, f"{folder}/ includes its sibling {target}/ (layer {level})"


def main(argv):
    args = argv[1:]
    tree, layers, siblings = ("host", HOST_LAYERS, ()) if args[:1] == ["--host"] else ("filter", LAYERS, SIBLINGS)
    if tree == "host":
        args = args[1:]
    tree_dir = args[0] if args else pathlib.Path(__file__).resolve().parent.parent / tree
    if not pathlib.Path(tree_dir).is_dir():
        print(f"include_layers: {tree_dir} is not a folder", file=sys.stderr)
        return 2
    edges = list(upward_edges(tree_dir, tree, layers, siblings))
    for relative, number, problem in edges:
        print(f"{tree}/{relative}:{number}: {problem}")
    return 1 if edges else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
