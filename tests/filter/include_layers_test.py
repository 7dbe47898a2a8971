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
        ("within its own folder, and down to the lookup tables", "resources/resource_row.cpp",
         '#include "filter/resources/resource_record.h"\n#include "filter/calendars/calendar_table.h"\n'
         '#include "filter/lookups/task_table.h"\n', []),
        ("a kind into each sibling kind", "assignments/assignment_row.cpp",
         '#include "filter/tasks/task_table.h"\n#include "filter/resources/resource_summary.h"\n'
         '#include "filter/properties/document_properties.h"\n#include "filter/assignments/assignment_record.h"\n',
         [("assignments/assignment_row.cpp", 1), ("assignments/assignment_row.cpp", 2),
          ("assignments/assignment_row.cpp", 3)]),
        ("the calendar sections into a record kind", "calendar_rows/calendar_sections.cpp",
         '#include "filter/resources/resource_kind.h"\n', [("calendar_rows/calendar_sections.cpp", 1)]),
        ("the document properties into a record kind", "properties/document_properties.cpp",
         '#include "filter/tasks/task_row.h"\n', [("properties/document_properties.cpp", 1)]),
        ("the lookup tables beside the calendar table, down to storage", "lookups/task_table.cpp",
         '#include "filter/calendars/calendar_table.h"\n#include "filter/storage/record_index.h"\n', []),
        ("the lookup tables up to a kind", "lookups/resource_summary.cpp",
         '#include "filter/resources/resource_record.h"\n', [("lookups/resource_summary.cpp", 1)]),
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

    HOST_CASES = [
        ("the model down to the services", "model/model.cpp",
         '#include "host/model/model.h"\n#include "host/services/strings.h"\n', []),
        ("the API down to the model and the services", "api/driver.cpp",
         '#include "host/model/output.h"\n#include "host/services/memory.h"\n', []),
        ("a service up to the model", "services/strings.cpp",
         '#include "host/services/charset.h"\n#include "host/model/trace.h"\n', [("services/strings.cpp", 2)]),
        ("the model up to the API", "model/trace.h", '#include "host/api/driver.h"\n', [("model/trace.h", 1)]),
        ("the public header into the host's inside", "include/mppfilter/mppfilter.h",
         '#include "host/services/strings.h"\n', [("include/mppfilter/mppfilter.h", 1)]),
        ("a host file at the top of the tree", "sinks/tee.h", '#include "host/model/output.h"\n', [("sinks/tee.h", 0)]),
    ]

    def test_reports_exactly_the_host_includes_against_its_order(self):
        for what, name, text, expected in self.HOST_CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                write_tree(root, {name: text})
                found = [(str(f), line)
                         for f, line, _ in include_layers.upward_edges(root, "host", include_layers.HOST_LAYERS)]
                self.assertEqual(found, expected)

    # (the file, its text, the report) of each kind of include the check fails on
    FAILING = [
        ("storage/chains.cpp", '#include "filter/tasks/task_record.h"\n',
         "filter/storage/chains.cpp:1: storage/ (layer 1) includes tasks/ (layer 3)\n"),
        ("resources/resource_row.cpp", '#include "filter/tasks/task_var_data.h"\n',
         "filter/resources/resource_row.cpp:1: resources/ includes its sibling tasks/ (layer 3)\n"),
    ]

    def test_the_exit_status_and_report_name_each_include_against_the_order(self):
        for name, text, report in self.FAILING:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {"values/notes.cpp": '#include "filter/storage/chains.h"\n'})
                self.assertEqual(include_layers.main(["include_layers.py", root]), 0)
                write_tree(root, {name: text})
                out = io.StringIO()
                with redirect_stdout(out):
                    self.assertEqual(include_layers.main(["include_layers.py", root]), 1)
                self.assertEqual(out.getvalue(), report)

    def test_host_flag_checks_the_host_order(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {"services/rtf.cpp": '#include "host/api/api_bridge.h"\n'})
            out = io.StringIO()
            with redirect_stdout(out):
                self.assertEqual(include_layers.main(["include_layers.py", "--host", root]), 1)
            self.assertEqual(out.getvalue(), "host/services/rtf.cpp:1: services/ (layer 1) includes api/ (layer 3)\n")


if __name__ == "__main__":
    unittest.main()
