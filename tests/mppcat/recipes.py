"""Damaged copies of corpus files kept as recipes (fuzz/regressions/*.recipe).

A recipe names a file of the shared corpus and the changes that damage it, one a line:
  file REL           the corpus file (relative to the corpus folder)
  set OFFSET HEX     the bytes at OFFSET replaced by HEX
  cut LENGTH         the file cut to LENGTH bytes
  copy FROM TO N     the N bytes at FROM copied over those at TO
  expect CODE        mppcat's exit code for the damaged copy
Lines starting with '#' say what the case found. The corpus files are never copied into the
tree; a recipe whose file is absent is skipped.
"""

import os


class Recipe:
    def __init__(self, path):
        self.name = os.path.basename(path)
        self.file = None
        self.ops = []
        self.expect = None
        with open(path) as f:
            for line in f:
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                if words[0] == "file":
                    self.file = words[1]
                elif words[0] == "expect":
                    self.expect = int(words[1])
                elif words[0] in ("set", "cut", "copy"):
                    self.ops.append(words)
                else:
                    raise ValueError("%s: unknown line %r" % (path, line))

    def apply(self, data):
        out = bytearray(data)
        for op in self.ops:
            if op[0] == "set":
                at, new = int(op[1]), bytes.fromhex(op[2])
                out[at:at + len(new)] = new
            elif op[0] == "cut":
                del out[int(op[1]):]
            else:
                src, dst, n = int(op[1]), int(op[2]), int(op[3])
                out[dst:dst + n] = out[src:src + n]
        return bytes(out)


def load(folder):
    return [Recipe(os.path.join(folder, n)) for n in sorted(os.listdir(folder)) if n.endswith(".recipe")]
