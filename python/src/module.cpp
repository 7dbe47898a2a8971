// _mppfilter: the C++ API for Python. A file is read with the GIL released (threads read files
// in parallel) into a Project kept on the C++ side; the package mppfilter asks it for plain
// Python values (properties, rows of cells) or, for its DataFrames, for each column as one
// array of its dtype, made here without a Python object per cell.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mppfilter/mppfilter.h"

namespace py = pybind11;

namespace {

using mppfilter::Cell;
using mppfilter::CellType;

// The reader of the default filter library, loaded on first use.
const mppfilter::Reader& TheReader() {
    // Reads run without the GIL, so several threads can arrive here at once: call_once lets one of
    // them build the reader while the others wait. If the constructor throws, the flag stays
    // unset, so the next call tries to load again.
    static std::once_flag once;
    static std::unique_ptr<mppfilter::Reader> reader;
    std::call_once(once, [] { reader = std::make_unique<mppfilter::Reader>(); });
    return *reader;
}

// Calls into Python, so the caller must hold the GIL. The result carries no time zone.
py::object DateTimeObject(const mppfilter::DateTime& moment) {
    static py::object datetime = py::module_::import("datetime").attr("datetime");
    // Python's datetime accepts the years 1 to 9999 and raises ValueError for others. Such a
    // moment becomes None, so that one odd date does not fail the whole conversion.
    if (moment.year < 1 || moment.year > 9999) return py::none();
    // Python counts in microseconds: 250 milliseconds become 250000.
    return datetime(moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second,
                    moment.millisecond * 1000);
}

// A cell as (type, text, value): the type's number in CellType order, the text Microsoft
// Project shows, and the typed value (a duration as (amount, unit, hours, estimated, elapsed)).
py::tuple CellTuple(const Cell& cell) {
    py::object value = py::none();
    switch (cell.type) {
        case CellType::kEmpty:
        case CellType::kText: break;
        case CellType::kInteger: value = py::int_(cell.integer()); break;
        case CellType::kReal: value = py::float_(cell.real()); break;
        case CellType::kDateTime: value = DateTimeObject(cell.date_time()); break;
        case CellType::kDuration: {
            const mppfilter::Duration& d = cell.duration();
            value = py::make_tuple(d.amount, d.unit, d.hours, d.estimated, d.elapsed);
            break;
        }
        case CellType::kFlag: value = py::bool_(cell.flag()); break;
    }
    return py::make_tuple(static_cast<int>(cell.type), py::str(cell.text), value);
}

// std::visit calls the overload for the alternative the variant holds. A type added to
// PropertyValue needs its own overload here, or it fails to compile or slips into another one by
// implicit conversion.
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

// ---- Columns as arrays -------------------------------------------------------------------------

// The dtypes a column becomes; the package turns each into its pandas array.
enum class Dtype { kObject, kInt64, kFloat64, kBoolean, kDateTime64 };

const char* DtypeName(Dtype dtype) {
    switch (dtype) {
        case Dtype::kInt64: return "Int64";
        case Dtype::kFloat64: return "float64";
        case Dtype::kBoolean: return "boolean";
        case Dtype::kDateTime64: return "datetime64[ns]";
        case Dtype::kObject: break;
    }
    return "object";
}

// A set of cell types, one bit each.
using TypeSet = unsigned;
constexpr TypeSet Bit(CellType type) { return 1u << static_cast<unsigned>(type); }
constexpr TypeSet kNumbers = Bit(CellType::kInteger) | Bit(CellType::kReal);

// Whether a cell of this type and text is Microsoft Project's word for no value in a column of
// another type.
bool NoValueWord(CellType cell, CellType column, std::string_view text) {
    return cell == CellType::kText && column != CellType::kText && text == "NA";
}
// A cell without a value: empty (a missing value among them, and a row without the column), or
// Microsoft Project's word for no value where a typed value belongs (a reading without the value
// forms sends the word).
bool Missing(const mppfilter::ColumnCells& cells, size_t row, CellType column) {
    const CellType type = cells.type(row);
    if (type == CellType::kEmpty) return true;
    return type == CellType::kText && column != CellType::kText && NoValueWord(type, column, cells.text(row));
}

// The type a column's cells show when none was declared: theirs when they agree, a real where
// integers and reals mix; text otherwise.
CellType TypeOfCells(TypeSet types) {
    if (types == 0) return CellType::kText;
    for (CellType type : {CellType::kInteger, CellType::kReal, CellType::kText, CellType::kDateTime,
                          CellType::kDuration, CellType::kFlag})
        if (types == Bit(type)) return type;
    if ((types & ~kNumbers) == 0) return CellType::kReal;
    return CellType::kText;
}

// The dtype of a column of this type whose cells have these types: the type's own, unless a
// cell holds what it cannot (then each cell's text).
Dtype DtypeOf(CellType column, TypeSet types) {
    switch (column) {
        case CellType::kInteger:
            if (types == 0 || types == Bit(CellType::kInteger)) return Dtype::kInt64;
            [[fallthrough]];
        case CellType::kReal:
            if ((types & ~kNumbers) == 0) return Dtype::kFloat64;
            break;
        case CellType::kDuration:
            if ((types & ~Bit(CellType::kDuration)) == 0) return Dtype::kFloat64;
            break;
        case CellType::kDateTime:
            if ((types & ~Bit(CellType::kDateTime)) == 0) return Dtype::kDateTime64;
            break;
        case CellType::kFlag:
            if ((types & ~Bit(CellType::kFlag)) == 0) return Dtype::kBoolean;
            break;
        case CellType::kEmpty:
        case CellType::kText: break;
    }
    return Dtype::kObject;
}

// NumPy's NaT in datetime64[ns].
constexpr int64_t kNotATime = std::numeric_limits<int64_t>::min();

double NumberOf(const mppfilter::ColumnCells& cells, size_t row) {
    switch (cells.type(row)) {
        case CellType::kInteger: return static_cast<double>(cells.integer(row));
        case CellType::kReal:
        case CellType::kDuration: return cells.real(row);
        default: return std::nan("");
    }
}

// NumPy's datetime64[ns] of a moment in milliseconds since 1970; NaT outside the years
// datetime64[ns] spans (1678 to 2261).
int64_t Nanoseconds(int64_t milliseconds) {
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000000;
    if (milliseconds <= -kLimit || milliseconds >= kLimit) return kNotATime;
    return milliseconds * 1000000;
}

// Each text once per column: the same words in many rows share one str.
class Texts {
public:
    py::object Of(const std::string& text) {
        auto found = made_.find(text);
        if (found != made_.end()) return found->second;
        py::object made = py::str(text);
        if (made_.size() < kLimit) made_.emplace(text, made);
        return made;
    }

private:
    static constexpr size_t kLimit = 4096;  // past it, names and GUIDs: each its own
    std::unordered_map<std::string, py::object> made_;
};

// What a column becomes: the type its cells are read as, its dtype, and the types its cells hold
// (none when no row holds a value).
struct ColumnForm {
    CellType type;
    Dtype dtype;
    TypeSet types;
};

ColumnForm FormOf(CellType declared, const mppfilter::ColumnCells& cells) {
    TypeSet types = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (!Missing(cells, i, declared)) types |= Bit(cells.type(i));
    const CellType type = declared != CellType::kEmpty ? declared : TypeOfCells(types);
    return {type, DtypeOf(type, types), types};
}

// Writes a column's values (and for Int64 and boolean its mask) in its dtype's form at these
// places: int64 and its mask, bool and its mask, float64, datetime64[ns] as int64 nanoseconds,
// objects as str or None (each item a reference of its own, replacing the one there).
void FillValues(const ColumnForm& form, const mppfilter::ColumnCells& cells, void* values, bool* missing) {
    const size_t n = cells.size();
    const CellType type = form.type;
    switch (form.dtype) {
        case Dtype::kInt64: {
            auto* v = static_cast<int64_t*>(values);
            for (size_t i = 0; i < n; ++i) {
                missing[i] = Missing(cells, i, type);
                v[i] = missing[i] ? 0 : cells.integer(i);
            }
            break;
        }
        case Dtype::kBoolean: {
            auto* v = static_cast<bool*>(values);
            for (size_t i = 0; i < n; ++i) {
                missing[i] = Missing(cells, i, type);
                v[i] = !missing[i] && cells.flag(i);
            }
            break;
        }
        case Dtype::kFloat64: {
            auto* v = static_cast<double*>(values);
            for (size_t i = 0; i < n; ++i) v[i] = Missing(cells, i, type) ? std::nan("") : NumberOf(cells, i);
            break;
        }
        case Dtype::kDateTime64: {
            auto* v = static_cast<int64_t*>(values);
            for (size_t i = 0; i < n; ++i)
                v[i] = Missing(cells, i, type) ? kNotATime : Nanoseconds(cells.milliseconds(i));
            break;
        }
        case Dtype::kObject: {
            auto** items = static_cast<PyObject**>(values);
            Texts texts;
            for (size_t i = 0; i < n; ++i) {
                // The text fetched once: it decides whether the cell is missing and is the item.
                const CellType cell = cells.type(i);
                const std::string text = cell == CellType::kEmpty ? std::string() : cells.text(i);
                py::object item = cell == CellType::kEmpty || NoValueWord(cell, type, text) ? py::none()
                                                                                            : texts.Of(text);
                Py_XDECREF(items[i]);
                items[i] = item.release().ptr();
            }
            break;
        }
    }
}

// The NumPy dtype that holds a dtype's values (datetime64 as its int64 nanoseconds).
py::dtype StorageOf(Dtype dtype) {
    switch (dtype) {
        case Dtype::kInt64:
        case Dtype::kDateTime64: return py::dtype::of<int64_t>();
        case Dtype::kBoolean: return py::dtype::of<bool>();
        case Dtype::kFloat64: return py::dtype::of<double>();
        case Dtype::kObject: break;
    }
    return py::dtype("O");
}

// Int64 and boolean are pandas arrays of values and mask; the others NumPy arrays.
bool Masked(Dtype dtype) { return dtype == Dtype::kInt64 || dtype == Dtype::kBoolean; }

// One column of a table as (dtype name, values, mask, holds no value): values a NumPy array
// (datetime64 as its int64 nanoseconds, objects as str or None); mask marks the missing values
// of Int64 and boolean, None otherwise; the last whether no row holds a value.
py::tuple ColumnArray(CellType declared, const mppfilter::ColumnCells& cells) {
    const auto n = static_cast<py::ssize_t>(cells.size());
    const ColumnForm form = FormOf(declared, cells);
    py::array values(StorageOf(form.dtype), std::vector<py::ssize_t>{n});
    py::object mask = py::none();
    bool* missing = nullptr;
    if (Masked(form.dtype)) {
        py::array_t<bool> m(n);
        missing = m.mutable_data();
        mask = m;
    }
    FillValues(form, cells, values.mutable_data(), missing);
    return py::make_tuple(DtypeName(form.dtype), values, mask, form.types == 0);
}

// ---- The project -------------------------------------------------------------------------------

// A file as read, kept whole; Python asks for its parts.
struct ProjectData {
    mppfilter::Project project;

    const mppfilter::Table& TableOf(const std::string& key) const {
        if (const mppfilter::Table* table = project.Find(key)) return *table;
        throw py::key_error(key);
    }

    py::dict File() const {
        return py::dict(py::arg("path") = project.file.path, py::arg("file_id") = project.file.file_id,
                        py::arg("format") = project.file.format_name);
    }

    py::list Properties() const {
        py::list out;
        for (const mppfilter::Property& p : project.properties)
            out.append(py::make_tuple(p.code, p.name, PropertyObject(p.value), p.text));
        return out;
    }

    py::list Items() const {
        py::list out;
        for (const mppfilter::Item& item : project.items)
            out.append(py::make_tuple(item.id, item.kind,
                                      py::bytes(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size()),
                                      item.text));
        return out;
    }

    // Each section: key, name, column names, declared column types (CellType numbers, 0 none).
    py::list Tables() const {
        py::list out;
        for (const mppfilter::Table& table : project.tables) {
            py::list names, types;
            for (const mppfilter::Column& column : table.section.columns) {
                names.append(column.name);
                types.append(static_cast<int>(column.type));
            }
            out.append(py::dict(py::arg("key") = table.section.key, py::arg("name") = table.section.name,
                                py::arg("columns") = names, py::arg("types") = types));
        }
        return out;
    }

    py::list Rows(const std::string& key) const {
        py::list out;
        const mppfilter::Table& table = TableOf(key);
        for (size_t r = 0; r < table.size(); ++r) {
            py::list cells;
            for (size_t c = 0; c < table.width(r); ++c) cells.append(CellTuple(table.columns()[c].cell(r)));
            out.append(cells);
        }
        return out;
    }

    // Calls visit(declared type, cells) for every column of the section, to the longest row;
    // the columns the section names that no row reached are `none`, filled here with rows that
    // hold no value (it outlives the visits).
    template <typename Visit>
    void EachColumn(const std::string& key, mppfilter::ColumnCells& none, Visit&& visit) const {
        const mppfilter::Table& table = TableOf(key);
        const auto& columns = table.section.columns;
        if (table.columns().size() < columns.size())
            for (size_t r = 0; r < table.size(); ++r) none.AddAbsent();
        for (size_t column = 0; column < std::max(columns.size(), table.columns().size()); ++column)
            visit(column < columns.size() ? columns[column].type : CellType::kEmpty,
                  column < table.columns().size() ? table.columns()[column] : none);
    }

    // Every column of the section, to the longest row, as ColumnArray makes it.
    py::list Arrays(const std::string& key) const {
        py::list out;
        mppfilter::ColumnCells none;
        EachColumn(key, none, [&](CellType declared, const mppfilter::ColumnCells& cells) {
            out.append(ColumnArray(declared, cells));
        });
        return out;
    }

    // The section's pandas blocks as (dtype name, values, mask, places): a column of Int64 or
    // boolean alone (values and mask 1-D), first in column order; then the columns of each
    // other dtype, in the order its first column comes, written in place as the rows of one
    // 2-D array (mask None). No per-column array is made and stacked.
    py::list Blocks(const std::string& key) const {
        struct Column {
            ColumnForm form;
            const mppfilter::ColumnCells* cells;
        };
        std::vector<Column> all;
        mppfilter::ColumnCells none;
        EachColumn(key, none, [&](CellType declared, const mppfilter::ColumnCells& cells) {
            all.push_back({FormOf(declared, cells), &cells});
        });
        py::list out;
        std::vector<Dtype> order;
        std::vector<std::vector<size_t>> places;
        for (size_t i = 0; i < all.size(); ++i) {
            const Dtype dtype = all[i].form.dtype;
            if (Masked(dtype)) {
                const auto n = static_cast<py::ssize_t>(all[i].cells->size());
                py::array values(StorageOf(dtype), std::vector<py::ssize_t>{n});
                py::array_t<bool> mask(n);
                FillValues(all[i].form, *all[i].cells, values.mutable_data(), mask.mutable_data());
                out.append(py::make_tuple(DtypeName(dtype), values, mask, std::vector<size_t>{i}));
                continue;
            }
            size_t at = 0;
            while (at < order.size() && order[at] != dtype) ++at;
            if (at == order.size()) {
                order.push_back(dtype);
                places.emplace_back();
            }
            places[at].push_back(i);
        }
        for (size_t b = 0; b < order.size(); ++b) {
            const auto rows = static_cast<py::ssize_t>(all[places[b].front()].cells->size());
            py::array values(StorageOf(order[b]),
                             std::vector<py::ssize_t>{static_cast<py::ssize_t>(places[b].size()), rows});
            auto* base = static_cast<char*>(values.mutable_data());
            for (size_t k = 0; k < places[b].size(); ++k)
                FillValues(all[places[b][k]].form, *all[places[b][k]].cells, base + k * values.strides(0), nullptr);
            out.append(py::make_tuple(DtypeName(order[b]), values, py::none(), places[b]));
        }
        return out;
    }
};

// The error as (category, what, file, format, cause, (sections, records, section)) for the
// package to raise as the category's exception.
struct ReadFailure {
    mppfilter::Error error;
};

}  // namespace

PYBIND11_MODULE(_mppfilter, m) {
    m.doc() = "Reads Microsoft Project (.mpp) files: the C++ library under the mppfilter package.";
    m.attr("__version__") = MPPFILTER_VERSION;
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
    py::class_<ProjectData, std::shared_ptr<ProjectData>>(m, "ProjectData")
        .def("file", &ProjectData::File, "{'path', 'file_id', 'format'}")
        .def("properties", &ProjectData::Properties, "[(code, name, value, text)]")
        .def("items", &ProjectData::Items, "[(id, kind, bytes, text)]")
        .def("tables", &ProjectData::Tables, "[{'key', 'name', 'columns', 'types'}]")
        .def("rows", &ProjectData::Rows, py::arg("key"), "The rows of a section as lists of (type, text, value).")
        .def("arrays", &ProjectData::Arrays, py::arg("key"),
             "Each column of a section as (dtype, values, mask, holds no value) for its pandas array.")
        .def("blocks", &ProjectData::Blocks, py::arg("key"),
             "The pandas blocks of a section as (dtype, values, mask, places), each 2-D block written in place.");
    m.def(
        "read",
        [](const std::string& path, const std::string& notes, uint16_t file_id, std::vector<std::string> sections,
           std::vector<std::string> columns) {
            mppfilter::Options options;
            if (notes != "text" && notes != "rtf") throw py::value_error("notes is 'text' or 'rtf'");
            options.notes = notes == "rtf" ? mppfilter::NotesFormat::kRtf : mppfilter::NotesFormat::kText;
            options.file_id = file_id;
            options.sections = std::move(sections);
            options.columns = std::move(columns);
            auto data = std::make_shared<ProjectData>();
            {
                py::gil_scoped_release unlocked;
                data->project = TheReader().Read(path, options);
            }
            return data;
        },
        py::arg("path"), py::arg("notes") = "text", py::arg("file_id") = 0,
        py::arg("sections") = std::vector<std::string>{}, py::arg("columns") = std::vector<std::string>{},
        "Reads a file into a ProjectData: only the sections of these keys and the columns of these names, every "
        "one where a list is empty.");
}
