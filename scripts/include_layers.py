#!/usr/bin/python3
"""Checks that the filter's folders include one another only downward.

The filter's folders stand in layers: frame and io at the bottom, storage and values above
them, the calendar table above those (the task and resource rows share it), the record kinds
and the readers beside them above that, and sections and document at the top. A file may include headers of its own layer and of the layers below it; every
'#include "filter/FOLDER/..."' that reaches a higher layer is reported with its file and line.
A folder that no layer lists is reported too, so that a new folder gets its place in the order.

usage: include_layers.py [FILTER_DIR]   (default: the filter/ folder beside this script's)
Exit status: 0 when every include runs downward, 1 otherwise.
"""

import pathlib
import re
import sys

LAYERS = (
    ("frame", "io"),
    ("storage", "values"),
    ("calendars",),
    ("tasks", "resources", "assignments", "properties"),
    ("sections", "document"),
)
LAYER_OF = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"filter/([^/"]+)/[^"]*"')
SOURCES = (".h", ".cpp")


def upward_edges(filter_dir):
    """Yields (file, line number, text of the problem) for each include against the order."""
    root = pathlib.Path(filter_dir)
    for path in sorted(p for p in root.rglob("*") if p.suffix in SOURCES and p.is_file()):
        relative = path.relative_to(root)
        if len(relative.parts) < 2:
            continue  # files at the top of filter/ (none are sources) belong to no layer
        folder = relative.parts[0]
        if folder not in LAYER_OF:
            yield relative, 0, f"folder {folder}/ has no place in the layer order"
            continue
        level = LAYER_OF[folder]
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(line)
            if match is None:
                continue
            target = match.group(1)
            if target not in LAYER_OF:
                yield relative, number, f"includes {target}/, which has no place in the layer order"
            elif LAYER_OF[target] > level:
                yield relative, number, f"{folder}/ (layer {level}) includes {target}/ (layer {LAYER_OF[target]})"


def main(argv):
    filter_dir = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "filter"
    if not pathlib.Path(filter_dir).is_dir():
        print(f"include_layers: {filter_dir} is not a folder", file=sys.stderr)
        return 2
    edges = list(upward_edges(filter_dir))
    for relative, number, problem in edges:
        print(f"filter/{relative}:{number}: {problem}")
    return 1 if edges else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
