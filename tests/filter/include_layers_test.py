"""The layer check of the filter's includes (scripts/include_layers.py) over small trees written
here: each case plants one include and expects the check to report it, or to let it pass."""

import importlib.util
import io
import pathlib
import tempfile
import unittest
from contextlib import redirect_stdout

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "include_layers.py"
spec = importlib.util.spec_from_file_location("include_layers", SCRIPT)
include_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(include_layers)


def write_tree(root, files):
    for name, text in files.items():
        path = pathlib.Path(root) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class IncludeLayers(unittest.TestCase):
    CASES = [
        # (what, the file, its text, expected reports as (file, line))
        ("down from a kind to storage", "tasks/task_row.cpp",
         '#include "filter/storage/chains.h"\n#include "filter/frame/proc_state.h"\n', []),
        ("within one layer, and down to the calendar table", "resources/resource_row.cpp",
         '#include "filter/tasks/task_table.h"\n#include "filter/calendars/calendar_table.h"\n', []),
        ("the calendar table up to a kind that shares it", "calendars/calendar_table.cpp",
         '#include "filter/values/value_writers.h"\n#include "filter/tasks/task_row.h"\n',
         [("calendars/calendar_table.cpp", 2)]),
        ("from the top to every layer", "sections/read_loop.cpp",
         '#include "filter/document/layouts.h"\n#include "filter/tasks/task_kind.h"\n', []),
        ("frame up to a kind", "frame/working_data.h",
         '#include <cstdint>\n\n#include "filter/tasks/task_record.h"\n', [("frame/working_data.h", 3)]),
        ("io up to storage", "io/stream_reader.h", '  #  include "filter/storage/record_index.h"\n',
         [("io/stream_reader.h", 1)]),
        ("storage up to a kind", "storage/chains.cpp",
         '#include "filter/storage/chains.h"\n#include "filter/resources/resource_record.h"\n',
         [("storage/chains.cpp", 2)]),
        ("a kind up to the sections", "assignments/assignment_row.cpp",
         '#include "filter/sections/sections.h"\n', [("assignments/assignment_row.cpp", 1)]),
        ("a folder without a layer", "reports/report.cpp", '#include "filter/frame/memory.h"\n',
         [("reports/report.cpp", 0)]),
        ("an include of a folder without a layer", "values/notes.cpp", '#include "filter/reports/report.h"\n',
         [("values/notes.cpp", 1)]),
        ("a commented include and a system include", "frame/memory.cpp",
         '// #include "filter/tasks/task_record.h"\n#include <vector>\n#include "mpp/host.h"\n', []),
    ]

    def test_reports_exactly_the_includes_against_the_order(self):
        for what, name, text, expected in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, {name: text})
                found = [(str(f), line) for f, line, _ in include_layers.upward_edges(root)]
                self.assertEqual(found, expected)

    def test_the_exit_status_and_report_name_each_upward_include(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"values/notes.cpp": '#include "filter/storage/chains.h"\n'})
            self.assertEqual(include_layers.main(["include_layers.py", root]), 0)
            write_tree(root, {"storage/chains.cpp": '#include "filter/tasks/task_record.h"\n'})
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(include_layers.main(["include_layers.py", root]), 1)
            self.assertEqual(out.getvalue(),
                             "filter/storage/chains.cpp:1: storage/ (layer 1) includes tasks/ (layer 3)\n")


if __name__ == "__main__":
    unittest.main()
