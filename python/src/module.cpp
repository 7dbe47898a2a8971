// _mppfilter: the C++ API for Python. A file is read with the GIL released (threads read files
// in parallel), then handed over as plain Python values; the package mppfilter builds its
// Project and DataFrames on them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <mutex>
#include <string>

#include "mppfilter/mppfilter.h"

namespace py = pybind11;

namespace {

// The reader of the default filter library, loaded on first use.
const mppfilter::Reader& TheReader() {
    static std::once_flag once;
    static std::unique_ptr<mppfilter::Reader> reader;
    std::call_once(once, [] { reader = std::make_unique<mppfilter::Reader>(); });
    return *reader;
}

py::object DateTimeObject(const mppfilter::DateTime& moment) {
    static py::object datetime = py::module_::import("datetime").attr("datetime");
    if (moment.year < 1 || moment.year > 9999) return py::none();
    return datetime(moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second,
                    moment.millisecond * 1000);
}

// A cell as (type, text, value): the type's number in CellType order, the text Microsoft
// Project shows, and the typed value (a duration as (amount, unit, hours, estimated, elapsed)).
py::tuple CellTuple(const mppfilter::Cell& cell) {
    py::object value = py::none();
    switch (cell.type) {
        case mppfilter::CellType::kEmpty:
        case mppfilter::CellType::kText: break;
        case mppfilter::CellType::kInteger: value = py::int_(cell.integer()); break;
        case mppfilter::CellType::kReal: value = py::float_(cell.real()); break;
        case mppfilter::CellType::kDateTime: value = DateTimeObject(cell.date_time()); break;
        case mppfilter::CellType::kDuration: {
            const mppfilter::Duration& d = cell.duration();
            value = py::make_tuple(d.amount, d.unit, d.hours, d.estimated, d.elapsed);
            break;
        }
        case mppfilter::CellType::kFlag: value = py::bool_(cell.flag()); break;
    }
    return py::make_tuple(static_cast<int>(cell.type), py::str(cell.text), value);
}

py::object PropertyObject(const mppfilter::PropertyValue& value) {
    struct Convert {
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(const std::string& text) const { return py::str(text); }
        py::object operator()(int32_t n) const { return py::int_(n); }
        py::object operator()(double d) const { return py::float_(d); }
        py::object operator()(bool b) const { return py::bool_(b); }
        py::object operator()(const mppfilter::DateTime& moment) const { return DateTimeObject(moment); }
        py::object operator()(mppfilter::Minutes minutes) const { return py::float_(minutes.value); }
        py::object operator()(const std::vector<std::string>& texts) const { return py::cast(texts); }
    };
    return std::visit(Convert{}, value);
}

py::dict ProjectObject(const mppfilter::Project& project) {
    py::dict out;
    out["file"] = py::dict(py::arg("path") = project.file.path, py::arg("file_id") = project.file.file_id,
                           py::arg("format") = project.file.format_name);
    py::list properties;
    for (const mppfilter::Property& p : project.properties)
        properties.append(py::make_tuple(p.code, p.name, PropertyObject(p.value), p.text));
    out["properties"] = properties;
    py::list tables;
    for (const mppfilter::Table& table : project.tables) {
        py::list columns;
        for (const mppfilter::Column& column : table.section.columns) columns.append(column.name);
        py::list rows;
        for (const mppfilter::Row& row : table.rows) {
            py::list cells;
            for (const mppfilter::Cell& cell : row.cells) cells.append(CellTuple(cell));
            rows.append(cells);
        }
        tables.append(py::dict(py::arg("key") = table.section.key, py::arg("name") = table.section.name,
                               py::arg("columns") = columns, py::arg("rows") = rows));
    }
    out["tables"] = tables;
    py::list items;
    for (const mppfilter::Item& item : project.items)
        items.append(py::make_tuple(item.id, item.kind,
                                    py::bytes(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size()),
                                    item.text));
    out["items"] = items;
    return out;
}

// The error as (category, what, file, format, cause, (sections, records, section)) for the
// package to raise as the category's exception.
struct ReadFailure {
    mppfilter::Error error;
};

}  // namespace

PYBIND11_MODULE(_mppfilter, m) {
    m.doc() = "Reads Microsoft Project (.mpp) files: the C++ library under the mppfilter package.";
    static py::exception<ReadFailure> failure(m, "ReadFailure");
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const mppfilter::Error& e) {
            py::tuple args =
                py::make_tuple(static_cast<int>(e.category()), std::string(mppfilter::CategoryName(e.category())),
                               e.what(), e.file(), e.format(), e.cause(),
                               py::make_tuple(e.progress().sections, e.progress().records, e.progress().section));
            PyErr_SetObject(failure.ptr(), args.ptr());
        }
    });
    m.def(
        "read",
        [](const std::string& path, const std::string& notes, uint16_t file_id) {
            mppfilter::Options options;
            if (notes != "text" && notes != "rtf") throw py::value_error("notes is 'text' or 'rtf'");
            options.notes = notes == "rtf" ? mppfilter::NotesFormat::kRtf : mppfilter::NotesFormat::kText;
            options.file_id = file_id;
            mppfilter::Project project;
            {
                py::gil_scoped_release unlocked;
                project = TheReader().Read(path, options);
            }
            return ProjectObject(project);
        },
        py::arg("path"), py::arg("notes") = "text", py::arg("file_id") = 0,
        "Reads a file: {'file', 'properties', 'tables', 'items'} of plain values.");
}
