#!/usr/bin/python3
"""Conformance report: every table mppcat reads from the generated corpus against Microsoft
Project's own XML export of the same project, cell by cell and by column name.

For each .mpp that pairs with an export, runs `mppcat --format json`, and compares every XML
field of the project, its tasks, resources and assignments that has a column, the way a user
compares what Microsoft Project shows. Differences with a recorded reason (a data file of file
pattern, column pattern and reason) are counted apart; any other difference fails the run unless
--report-only is given.
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.microsoft.com/project}"

# ---- Microsoft Project's texts for the XML's codes ----------------------------------------------

ENUMS = {
    "constraint": ["As Soon As Possible", "As Late As Possible", "Must Start On", "Must Finish On",
                   "Start No Earlier Than", "Start No Later Than", "Finish No Earlier Than",
                   "Finish No Later Than"],
    "task type": ["Fixed Units", "Fixed Duration", "Fixed Work"],
    "accrue": {1: "Start", 2: "End", 3: "Prorated"},
    "booking": ["Committed", "Proposed"],
    "contour": ["Flat", "Back Loaded", "Front Loaded", "Double Peak", "Early Peak", "Late Peak",
                "Bell", "Turtle", "Contoured"],
    "earned value": ["% Complete", "Physical % Complete"],
    "task mode": ["Auto Scheduled", "Manually Scheduled"],
    "rate table": ["A", "B", "C", "D", "E"],
    "workgroup": ["Default", "None", "Email", "Web"],
    "schedule from": {1: "Start", 0: "Finish"},
    "weekday": ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"],
    "symbol position": ["Before", "After", "Before with a space", "After with a space"],
    "link type": ["FF", "FS", "SF", "SS"],
}

# Project 98's named priority levels, from Lowest (100) to Do Not Level (1000).
PRIORITY_LEVELS = ["Lowest", "Very Low", "Lower", "Low", "Medium", "High", "Higher", "Very High", "Highest",
                   "Do Not Level"]

# ---- The fields compared ---------------------------------------------------------------------
# (table, XML element, column, kind, value when the element is absent or None to skip, condition)
# A column given as a tuple names the candidates in order; the first the table has is compared.
# Kinds: int, text, name, date, dur (an XML duration), thousandths and tenths (plain numbers of
# those parts of a minute), cost (hundredths), money (currency units), rate, percent, units (a
# fraction), flag, guid, enum:<ENUMS key>, calendar, base calendar, resource type, time (a time of
# day, HH:MM of the XML's HH:MM:SS).

AUTO = "auto"  # condition: only for auto-scheduled tasks

_COMMON_AMOUNTS = [
    ("Work", "Work", "dur"), ("ActualWork", "Actual Work", "dur"),
    ("RemainingWork", "Remaining Work", "dur"), ("RegularWork", "Regular Work", "dur"),
    ("OvertimeWork", "Overtime Work", "dur"), ("ActualOvertimeWork", "Actual Overtime Work", "dur"),
    ("RemainingOvertimeWork", "Remaining Overtime Work", "dur"),
    ("ActualWorkProtected", "Actual Work Protected", "dur"),
    ("ActualOvertimeWorkProtected", "Actual Overtime Work Protected", "dur"),
    ("WorkVariance", "Work Variance", "thousandths"),
    ("Cost", "Cost", "cost"), ("ActualCost", "Actual Cost", "cost"),
    ("RemainingCost", "Remaining Cost", "cost"), ("OvertimeCost", "Overtime Cost", "cost"),
    ("ActualOvertimeCost", "Actual Overtime Cost", "cost"),
    ("RemainingOvertimeCost", "Remaining Overtime Cost", "cost"),
    ("ACWP", "ACWP", "money"), ("BCWP", "BCWP", "money"), ("BCWS", "BCWS", "money"),
    ("CV", "CV", "money"), ("PercentWorkComplete", "% Work Complete", "percent"),
    ("GUID", "GUID", "guid"), ("Notes", "Notes", "text", ""),
    ("Hyperlink", "Hyperlink", "text", ""), ("HyperlinkAddress", "Hyperlink Address", "text", ""),
    ("HyperlinkSubAddress", "Hyperlink SubAddress", "text", ""),
]

_TASK = [
    ("UID", "Unique ID", "int"), ("ID", "ID", "int"), ("Name", "Name", "name"),
    ("Type", "Type", "enum:task type"), ("CreateDate", "Created", "date"),
    ("WBS", "WBS", "text", ""), ("OutlineNumber", "Outline Number", "text"),
    ("OutlineLevel", "Outline Level", "int"), ("Priority", "Priority", "priority"),
    ("Start", "Start", "date"), ("Finish", "Finish", "date"), ("Duration", "Duration", "dur"),
    ("Start", "Scheduled Start", "date", None, AUTO), ("Finish", "Scheduled Finish", "date", None, AUTO),
    ("Duration", "Scheduled Duration", "dur", None, AUTO),
    ("Manual", "Task Mode", "enum:task mode"),
    ("EffortDriven", "Effort Driven", "flag"), ("Recurring", "Recurring", "flag"),
    ("OverAllocated", "Overallocated", "flag"), ("Estimated", "Estimated", "flag"),
    ("Milestone", "Milestone", "flag"), ("Summary", "Summary", "flag"), ("Critical", "Critical", "flag"),
    ("IsSubprojectReadOnly", "Subproject Read Only", "flag"), ("ExternalTask", "External Task", "flag"),
    ("EarlyStart", "Early Start", "date"), ("EarlyFinish", "Early Finish", "date"),
    ("LateStart", "Late Start", "date"), ("LateFinish", "Late Finish", "date"),
    ("StartVariance", "Start Variance", "tenths"), ("FinishVariance", "Finish Variance", "tenths"),
    ("FreeSlack", "Free Slack", "tenths"), ("TotalSlack", "Total Slack", "tenths"),
    ("StartSlack", "Start Slack", "tenths"), ("FinishSlack", "Finish Slack", "tenths"),
    ("FixedCost", "Fixed Cost", "cost"), ("FixedCostAccrual", "Fixed Cost Accrual", "enum:accrue"),
    ("PercentComplete", "% Complete", "percent"),
    ("PhysicalPercentComplete", "Physical % Complete", "percent"),
    ("ActualStart", "Actual Start", "date", "NA"), ("ActualFinish", "Actual Finish", "date", "NA"),
    ("ActualDuration", "Actual Duration", "dur"), ("RemainingDuration", "Remaining Duration", "dur"),
    ("EarnedValueMethod", "Earned Value Method", "enum:earned value"),
    ("ConstraintType", "Constraint Type", "enum:constraint"),
    ("ConstraintDate", "Constraint Date", "date", "NA"), ("Deadline", "Deadline", "date", "NA"),
    ("CalendarUID", "Task Calendar", "calendar"),
    ("LevelAssignments", "Level Assignments", "flag"), ("LevelingCanSplit", "Leveling Can Split", "flag"),
    ("LevelingDelay", "Leveling Delay", "tenths"),
    ("IgnoreResourceCalendar", "Ignore Resource Calendar", "flag"), ("HideBar", "Hide Bar", "flag"),
    ("Rollup", "Rollup", "flag"), ("Active", "Active", "flag"), ("IsPublished", "Publish", "flag"),
    ("Stop", "Stop", "date", "NA"), ("Resume", "Resume", "date", "NA"),
    ("Contact", "Contact", "text", ""),
] + _COMMON_AMOUNTS

_RESOURCE = [
    ("UID", "Unique ID", "int"), ("ID", "ID", "int"), ("Name", ("Name", "Resource Name"), "name", ""),
    ("Type", "Type", "resource type"), ("Initials", "Initials", "text", ""),
    ("Group", "Group", "text", ""), ("Code", "Code", "text", ""),
    ("EmailAddress", ("Email Address", "E-Mail Address"), "text", ""),
    ("MaxUnits", "Max Units", "units"), ("PeakUnits", "Peak", "units"),
    ("OverAllocated", "Overallocated", "flag"), ("CanLevel", "Can Level", "flag"),
    ("AccrueAt", "Accrue At", "enum:accrue"), ("StandardRate", "Standard Rate", "rate"),
    ("OvertimeRate", "Overtime Rate", "rate"), ("CostPerUse", "Cost Per Use", "cost"),
    ("CostVariance", "Cost Variance", "cost"), ("SV", "SV", "money"),
    ("CalendarUID", "Base Calendar", "base calendar"), ("IsGeneric", "Generic", "flag"),
    ("IsEnterprise", "Enterprise", "flag"), ("BookingType", "Booking Type", "enum:booking"),
    ("IsBudget", "Budget", "flag"), ("CreationDate", "Created", "date"),
    ("WorkGroup", "Workgroup", "enum:workgroup"),
] + _COMMON_AMOUNTS

_ASSIGNMENT = [
    ("UID", "Unique ID", "int"), ("Start", "Start", "date"), ("Finish", "Finish", "date"),
    ("ActualStart", "Actual Start", "date", "NA"), ("ActualFinish", "Actual Finish", "date", "NA"),
    ("Stop", "Stop", "date", "NA"), ("Resume", "Resume", "date", "NA"),
    ("Units", "Assignment Units", "units"), ("Delay", "Assignment Delay", "tenths"),
    ("LevelingDelay", "Leveling Delay", "tenths"), ("WorkContour", "Work Contour", "enum:contour"),
    ("CostRateTable", "Cost Rate Table", "enum:rate table"), ("Confirmed", "Confirmed", "flag"),
    ("ResponsePending", "Response Pending", "flag"), ("UpdateNeeded", "Update Needed", "flag"),
    ("Overallocated", "Overallocated", "flag"), ("BookingType", "Booking Type", "enum:booking"),
    ("CreationDate", "Created", "date"), ("StartVariance", "Start Variance", "tenths"),
    ("FinishVariance", "Finish Variance", "tenths"), ("CostVariance", "Cost Variance", "cost"),
    ("BudgetCost", "Budget Cost", "cost"), ("BudgetWork", "Budget Work", "dur"),
    ("SV", "SV", "money"), ("VAC", "VAC", "money"), ("LinkedFields", "Linked Fields", "flag"),
] + _COMMON_AMOUNTS

# Baselines: Baseline elements by Number (0: "Baseline Start", N: "BaselineN Start").
_BASELINE = [("Start", "date"), ("Finish", "date"), ("Duration", "dur"), ("Work", "dur"), ("Cost", "cost")]

# The project summary: the summary section's columns from the project summary task (UID 0).
_SUMMARY = [
    ("Start", ("Scheduled Start", "Start"), "date"), ("Finish", ("Scheduled Finish", "Finish"), "date"),
    ("Duration", ("Scheduled Duration", "Duration"), "dur"), ("Work", "Work", "dur"), ("Cost", "Cost", "cost"),
    ("PercentComplete", "% Complete", "percent"), ("PercentWorkComplete", "% Work Complete", "percent"),
]

# The project section: the project's settings, from the project's own elements. A status date
# the project does not have is no element of the export.
_PROJECT = [
    ("StartDate", "Start", "date"), ("FinishDate", "Finish", "date"),
    ("ScheduleFromStart", "Schedule From", "enum:schedule from"), ("StatusDate", "Status Date", "date", "NA"),
    ("CurrentDate", "Current Date", "date"), ("CalendarUID", "Calendar", "calendar"),
    ("CalendarUID", "Calendar Unique ID", "int"),
    ("CurrencySymbol", "Currency Symbol", "text"),
    ("CurrencySymbolPosition", "Currency Symbol Position", "enum:symbol position"),
    ("CurrencyDigits", "Currency Digits", "int"), ("MinutesPerDay", "Minutes per Day", "int"),
    ("MinutesPerWeek", "Minutes per Week", "int"), ("DaysPerMonth", "Days per Month", "int"),
    ("WeekStartDay", "Week Starts On", "enum:weekday"), ("DefaultStartTime", "Default Start Time", "time"),
    ("DefaultFinishTime", "Default Finish Time", "time"), ("LastSaved", "Last Saved", "date"),
]

# The links section, by predecessor and successor: each PredecessorLink of the export's tasks.
_LINKS = [("Type", "Type", "enum:link type"), ("LinkLag", "Lag", "tenths")]

# Document properties by name, from the project's own elements. The export writes the time it was
# last saved in local time, the properties in UTC: they are compared by their day. (The export's
# CreationDate is the project's, not the document's, and is not compared with "Created".)
_PROPERTIES = [
    ("Title", "Title", "text"), ("Subject", "Subject", "text"), ("Author", "Author", "text"),
    ("Manager", "Manager", "text"), ("Company", "Company", "text"), ("Category", "Category", "text"),
    ("Keywords", "Keywords", "text"), ("Comments", "Comments", "text"),
    ("LastSaved", "Last Saved", "day"),
]


def _entries(table, rows):
    out = []
    for r in rows:
        element, column, kind = r[0], r[1], r[2]
        absent = r[3] if len(r) > 3 else None
        when = r[4] if len(r) > 4 else None
        out.append({"table": table, "xml": element, "column": column if isinstance(column, tuple) else (column,),
                    "kind": kind, "absent": absent, "when": when})
    return out


FIELDS = {
    "tasks": _entries("tasks", _TASK),
    "resources": _entries("resources", _RESOURCE),
    "assignments": _entries("assignments", _ASSIGNMENT),
    "summary": _entries("summary", _SUMMARY),
    "properties": _entries("properties", _PROPERTIES),
    "project": _entries("project", _PROJECT),
    "links": _entries("links", _LINKS),
}

# ---- Converters: a cell and an XML value to comparable values ---------------------------------

UNIT_MINUTES = {  # per unit, in minutes; None: from the project's calendar settings
    "m": 1, "min": 1, "mins": 1, "minute": 1, "minutes": 1,
    "h": 60, "hr": 60, "hrs": 60, "hour": 60, "hours": 60,
    "d": "day", "day": "day", "days": "day",
    "w": "week", "wk": "week", "wks": "week", "week": "week", "weeks": "week",
    "mo": "month", "mon": "month", "mons": "month", "month": "month", "months": "month",
    "em": 1, "emin": 1, "emins": 1, "eh": 60, "ehr": 60, "ehrs": 60,
    "ed": 1440, "eday": 1440, "edays": 1440, "ew": 10080, "ewk": 10080, "ewks": 10080,
    "emo": 43200, "emon": 43200, "emons": 43200,
}


class Calendar:
    """The project's lengths of a day, a week and a month, in minutes."""

    def __init__(self, minutes_per_day=480, minutes_per_week=2400, days_per_month=20):
        self.day = minutes_per_day
        self.week = minutes_per_week
        self.month = days_per_month * minutes_per_day

    def minutes(self, unit):
        per = UNIT_MINUTES.get(unit)
        if isinstance(per, str):
            return getattr(self, per)
        return per


# Microsoft Project's words for the units of time, singular and plural.
UNIT_WORDS = {"m": ("min", "mins"), "h": ("hr", "hrs"), "d": ("day", "days"), "w": ("wk", "wks"), "mo": ("mon", "mons"),
              "em": ("emin", "emins"), "eh": ("ehr", "ehrs"), "ed": ("eday", "edays"), "ew": ("ewk", "ewks"),
              "emo": ("emon", "emons")}
# The XML's duration format codes (a code 32 higher is the same unit, estimated; 21 is the
# project's default format) and work format codes.
DURATION_FORMATS = {3: "m", 4: "em", 5: "h", 6: "eh", 7: "d", 8: "ed", 9: "w", 10: "ew", 11: "mo", 12: "emo"}
WORK_FORMATS = {1: "m", 2: "h", 3: "d", 4: "w", 5: "mo"}


def duration_unit(code, default_code):
    """The (unit, estimated) a duration format code shows; None where it names no unit of time."""
    try:
        c = int(code)
    except (TypeError, ValueError):
        return None
    estimated = c >= 32
    c = c - 32 if estimated else c
    if c == 21:
        try:
            c = int(default_code)
        except (TypeError, ValueError):
            return None
    unit = DURATION_FORMATS.get(c)
    return (unit, estimated) if unit else None


def work_unit(code):
    try:
        unit = WORK_FORMATS.get(int(code))
    except (TypeError, ValueError):
        return None
    return (unit, False) if unit else None


def shows_unit(cell, unit):
    """Whether a duration cell is written in this (unit, estimated) as Microsoft Project writes it:
    "1 day", "2 days?", "5 edays". A typed number (hours) carries no unit and passes."""
    if isinstance(cell, (int, float)) and not isinstance(cell, bool):
        return True
    m = _DURATION.match(cell) if isinstance(cell, str) else None
    if not m or unit is None:
        return m is not None
    singular, plural = UNIT_WORDS[unit[0]]
    number = float(m.group(1).replace(",", ""))
    return m.group(2) == (singular if abs(number) == 1 else plural) and (unit[1] is None or (m.group(3) == "?") == unit[1])


_DURATION = re.compile(r"^(-?\d{1,3}(?:,\d{3})*(?:\.\d+)?|-?\d+(?:\.\d+)?)\s?([a-z]+)(\??)$")


def cell_minutes(cell, calendar):
    """A duration or work cell ("1 min", "4 hrs", "2 days?", "5 edays") in minutes; None if not one."""
    return cell_minutes_shown(cell, calendar)[0]


def cell_minutes_shown(cell, calendar):
    """A duration cell's minutes, and how far off it may be for the two decimals it is shown with."""
    if isinstance(cell, bool) or cell is None:
        return None, 0
    if isinstance(cell, (int, float)):
        return float(cell) * 60, 0.5  # a typed duration is a number of hours
    m = _DURATION.match(cell)
    if not m:
        return None, 0
    per = calendar.minutes(m.group(2))
    if per is None:
        return None, 0
    return float(m.group(1).replace(",", "")) * per, max(0.5, 0.005 * per) + 1e-6


_XML_DURATION = re.compile(r"^(-)?P(?:(\d+)Y)?(?:(\d+)M)?(?:(\d+)D)?T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?$")


def xml_minutes(text):
    """An XML duration ("PT8H30M0S") in minutes; None if not one."""
    m = _XML_DURATION.match(text or "")
    if not m or any(m.group(i) for i in (2, 3)):
        return None
    days, hours, mins, secs = (float(m.group(i) or 0) for i in (4, 5, 6, 7))
    v = days * 1440 + hours * 60 + mins + secs / 60
    return -v if m.group(1) else v


_CELL_DATE = re.compile(r"^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::\d{2})?Z?)?$")
_CELL_SHORT_DATE = re.compile(r"^(?:[A-Z][a-z]{2} )?(\d{2})/(\d{2})/(\d{2})(?: (\d{2}):(\d{2}))?$")


def cell_date(cell):
    """A date cell as (day, time or None); "NA" for no date (null: a value the field does not
    have); None if not a date."""
    if cell == "NA" or cell is None:
        return "NA"
    if not isinstance(cell, str):
        return None
    m = _CELL_DATE.match(cell)
    if m:
        y, mo, d, hh, mm = m.groups()
        return ("%s-%s-%s" % (y, mo, d), None if hh is None else "%s:%s" % (hh, mm))
    m = _CELL_SHORT_DATE.match(cell)
    if m:
        d, mo, y, hh, mm = m.groups()
        return ("20%s-%s-%s" % (y, mo, d), None if hh is None else "%s:%s" % (hh, mm))
    return None


def same_date(cell, xml):
    """Whether a date cell is the XML's date to the minute: its day and its time of day."""
    ours, theirs = cell_date(cell), cell_date(xml)
    if ours == "NA" or theirs == "NA" or ours is None or theirs is None:
        return ours == theirs and ours is not None
    return ours == theirs


def day_only(cell, xml):
    """Whether a date cell gives the XML's day without any time of day."""
    ours, theirs = cell_date(cell), cell_date(xml)
    return isinstance(ours, tuple) and isinstance(theirs, tuple) and ours[1] is None and ours[0] == theirs[0]


_MONEY = re.compile(r"^(-)?\(?([^\d\s().,-]*)\s?(-)?(\d[\d,]*(?:\.\d+)?)\s?([^\d\s().,-]*)\)?$")


def cell_amount(cell):
    """A money or number cell ("£1,234.50", "-$3.00", "($3.00)", 12.5) as a number; None if not one."""
    if isinstance(cell, bool) or cell is None:
        return None
    if isinstance(cell, (int, float)):
        return float(cell)
    m = _MONEY.match(cell.strip() if cell.strip() == cell else "\0")
    if not m:
        return None
    v = float(m.group(4).replace(",", ""))
    negative = m.group(1) or m.group(3) or (cell.startswith("(") and cell.endswith(")"))
    return -v if negative else v


def cell_rate(cell, calendar):
    """A rate cell ("£10.00/hr", "0/hr", 5) per hour; None if not one."""
    if isinstance(cell, (int, float)) and not isinstance(cell, bool):
        return float(cell)
    if not isinstance(cell, str) or "/" not in cell:
        return cell_amount(cell)
    amount, unit = cell.rsplit("/", 1)
    v, per = cell_amount(amount), calendar.minutes(unit)
    return None if v is None or per is None else v * 60 / per


def cell_percent(cell):
    """"25%" or 25 as 25; None if not a percentage."""
    if isinstance(cell, (int, float)) and not isinstance(cell, bool):
        return float(cell)
    if isinstance(cell, str) and cell.endswith("%"):
        try:
            return float(cell[:-1])
        except ValueError:
            return None
    return None


def cell_flag(cell):
    if isinstance(cell, bool):
        return cell
    return {"Yes": True, "No": False}.get(cell)


def xml_number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def near(a, b, tolerance):
    return a is not None and b is not None and math.fabs(a - b) <= tolerance


def same(kind, cell, xml, calendar, context=None):
    """Whether our cell shows the XML value, compared as a field of this kind."""
    if kind in ("text", "name"):
        return isinstance(cell, str) and cell == xml
    if kind == "int":
        return not isinstance(cell, bool) and isinstance(cell, (int, str)) and str(cell) == xml
    if kind == "date":
        return same_date(cell, xml)
    if kind == "day":
        ours = cell_date(cell)
        return isinstance(ours, tuple) and xml[:10] == ours[0]
    if kind == "priority":
        if isinstance(cell, str) and cell in PRIORITY_LEVELS:
            return str((PRIORITY_LEVELS.index(cell) + 1) * 100) == xml
        return same("int", cell, xml, calendar)
    if kind in ("dur", "thousandths", "tenths"):
        # A duration, with the unit it is shown in where the export gives one.
        xml, unit = xml if isinstance(xml, tuple) else (xml, None)
        if kind == "dur":
            x = xml_minutes(xml)
        else:
            x = xml_number(xml)
            x = None if x is None else x / (1000 if kind == "thousandths" else 10)
        minutes, tolerance = cell_minutes_shown(cell, calendar)
        return near(minutes, x, tolerance) and (unit is None or shows_unit(cell, unit))
    if kind == "cost":
        x = xml_number(xml)
        return x is not None and near(cell_amount(cell), x / 100, 0.005)
    if kind == "money":
        return near(cell_amount(cell), xml_number(xml), 0.005)
    if kind == "rate":
        return near(cell_rate(cell, calendar), xml_number(xml), 0.005)
    if kind == "percent":
        return near(cell_percent(cell), xml_number(xml), 0.5)
    if kind == "units":
        x = xml_number(xml)
        return x is not None and near(cell_percent(cell), x * 100, 0.5)
    if kind == "flag":
        return xml in ("0", "1") and cell_flag(cell) == (xml == "1")
    if kind == "guid":
        return isinstance(cell, str) and cell.strip("{}").upper() == xml.strip("{}").upper()
    if kind == "quantity":
        # Without a label the quantity is a bare number, which the JSON writes as a number.
        if isinstance(cell, (int, float)) and not isinstance(cell, bool) and not xml[1]:
            minutes = xml_minutes(xml[0])
            return minutes is not None and near(cell, minutes / 60, 0.005 + 1e-9)
        expected = quantity_text(*xml)
        return expected is not None and cell == expected
    if kind == "links":
        return canonical_links(cell, calendar) == xml
    if kind == "time":
        return isinstance(cell, str) and cell + ":00" == xml
    return isinstance(cell, str) and cell == xml  # codes, calendars: the shown text


def quantity_text(amount, label):
    """A material resource's work as shown: its units (the XML's hours), with two decimals at
    most and thousands grouped, and its material label."""
    minutes = xml_minutes(amount)
    if minutes is None:
        return None
    number = ("%.2f" % round(minutes / 60 + 0.0, 2)).rstrip("0").rstrip(".")
    whole, _, fraction = number.partition(".")
    sign, whole = ("-", whole[1:]) if whole.startswith("-") else ("", whole)
    number = sign + "{:,}".format(int(whole)) + ("." + fraction if fraction else "")
    return "%s %s" % (number, label) if label else number


def expected_text(kind, xml):
    """The text Microsoft Project shows for a coded XML value; None if the code is unknown."""
    table = ENUMS[kind.split(":", 1)[1]]
    try:
        code = int(xml)
    except ValueError:
        return None
    if isinstance(table, dict):
        return table.get(code)
    return table[code] if 0 <= code < len(table) else None


# Links: sets of (predecessor ID, type, lag in minutes).
LINK_TYPES = ["FF", "FS", "SF", "SS"]
_LINK = re.compile(r"^(\d+)(FF|FS|SF|SS)?(?:([+-])(\d+(?:\.\d+)?)\s?([a-z]+|%)(\??))?$")


def canonical_links(cell, calendar):
    if not isinstance(cell, str):
        return None
    out = []
    for item in cell.split(",") if cell else []:
        m = _LINK.match(item.strip())
        if not m:
            return None
        lag, word = 0.0, ""
        if m.group(3):
            if m.group(5) == "%":
                lag = "%s%%" % m.group(4)
            else:
                per = calendar.minutes(m.group(5))
                if per is None:
                    return None
                # Minutes to a tenth, as the export keeps them; the unit word as written.
                lag = round(float(m.group(4)) * per * (-1 if m.group(3) == "-" else 1), 1)
                word = m.group(5) + m.group(6)
        out.append((int(m.group(1)), m.group(2) or "FS", lag, word))
    return sorted(out, key=str)


def xml_links(links, id_of, calendar=None, default_format="7"):
    """The XML's PredecessorLink elements as canonical links (by ID, with the lag in minutes and the
    word of the unit Microsoft Project shows it in); None if a link is unreadable."""
    out = []
    for link in links:
        pid = id_of.get(link.get("PredecessorUID"))
        t = xml_number(link.get("Type", "1"))
        if pid is None or t is None or not 0 <= t < 4:
            return None
        lag_format = link.get("LagFormat", "7")
        lag = xml_number(link.get("LinkLag", "0")) or 0.0
        word = ""
        if lag_format in ("19", "20"):
            # Percentages of the predecessor's duration, in tenths.
            lag = "%g%%" % (lag / 10) if lag else 0.0
        else:
            lag = round(lag / 10, 1)
            unit = duration_unit(lag_format, default_format)
            if lag and unit and calendar:
                amount = lag / calendar.minutes(UNIT_WORDS[unit[0]][0])
                word = UNIT_WORDS[unit[0]][0 if abs(amount) == 1 else 1] + ("?" if unit[1] else "")
        out.append((int(pid), LINK_TYPES[int(t)], lag, word))
    return sorted(out, key=str)


def strip_indent(cell):
    """A name without the outline indentation a view puts before it (for pairing files only)."""
    return cell.lstrip(" ") if isinstance(cell, str) else cell


# ---- The XML export -------------------------------------------------------------------------


def _simple(elem):
    return {c.tag[len(NS):]: (c.text or "") for c in elem if len(c) == 0}


def field_names(root):
    """The export's custom field names by field ID (an assignment's field also by its secondary ID)."""
    names = {}
    for ea in root.iterfind(NS + "ExtendedAttributes/" + NS + "ExtendedAttribute"):
        f = _simple(ea)
        if "FieldName" in f:
            names[f.get("FieldID")] = f["FieldName"]
            if "SecondaryPID" in f:
                names[f["SecondaryPID"]] = f["FieldName"]
    return names


def corpus_field_names(xml_paths):
    """Field names by ID over all exports: some exports use a field they do not name (Project 2002
    and 2003 leave an assignment's Text20 out), and the field IDs are the same in every export."""
    names = {}
    for path in sorted(set(xml_paths)):
        for k, v in field_names(ET.parse(path).getroot()).items():
            names.setdefault(k, v)
    return names


# The table a custom field's ID belongs to, by its high 16 bits.
FIELD_TABLES = {0x0B40: "tasks", 0x0C40: "resources", 0x0F40: "assignments"}


def read_export(path, known_names=None):
    root = ET.parse(path).getroot()
    project = _simple(root)
    names = dict(known_names or {})
    own = field_names(root)
    names.update(own)
    # The custom fields the project uses, by table: the export writes only the values that are set.
    used = {t: set() for t in FIELD_TABLES.values()}
    for fid, name in own.items():
        table = FIELD_TABLES.get(int(fid) >> 16) if fid and fid.isdigit() else None
        if table:
            used[table].add(name)
    calendars = {}
    for c in root.iterfind(NS + "Calendars/" + NS + "Calendar"):
        calendars[c.findtext(NS + "UID")] = _simple(c)

    def records(list_name, item):
        out = []
        for e in root.iterfind(NS + list_name + "/" + NS + item):
            r = {"fields": _simple(e), "custom": {}, "custom formats": {}, "links": []}
            for c in e:
                tag = c.tag[len(NS):]
                if tag == "ExtendedAttribute":
                    f = _simple(c)
                    fid = f.get("FieldID")
                    name = names.get(fid, "FieldID " + str(fid))
                    r["custom"][name] = f.get("Value", "")
                    if "DurationFormat" in f:
                        r["custom formats"][name] = f["DurationFormat"]
                elif tag == "Baseline":
                    f = _simple(c)
                    n = f.pop("Number", "0")
                    for k, v in f.items():
                        r["fields"]["Baseline%s.%s" % (n, k)] = v
                elif tag == "PredecessorLink":
                    r["links"].append(_simple(c))
            out.append(r)
        return out

    return {"project": project, "calendars": calendars, "custom fields": used, "tasks": records("Tasks", "Task"),
            "resources": records("Resources", "Resource"), "assignments": records("Assignments", "Assignment")}


# ---- Pairing files with exports ---------------------------------------------------------------

_MPP_NAME = re.compile(r"^X?(.*)-project(\d+)-(mpp\d+)\.mpp$")
_XML_NAME = re.compile(r"^(.*)-project(\d+)-mspdi\.xml$")


def paired_export(mpp_path):
    """The export of the file's category from its saving year, else the nearest later year."""
    m = _MPP_NAME.match(os.path.basename(mpp_path))
    if not m:
        return None
    category, year = m.group(1), int(m.group(2))
    best = None
    for name in os.listdir(os.path.dirname(mpp_path)):
        x = _XML_NAME.match(name)
        if x and x.group(1) == category and int(x.group(2)) >= year and (best is None or int(x.group(2)) < best[0]):
            best = (int(x.group(2)), name)
    return os.path.join(os.path.dirname(mpp_path), best[1]) if best else None


def saving_year(name):
    m = re.search(r"-project(\d+)-", name)
    return m.group(1) if m else None


def file_format(name):
    m = _MPP_NAME.match(name)
    return m.group(3) if m else "?"


# ---- Our side -------------------------------------------------------------------------------


class Table:
    def __init__(self, section):
        self.columns = {c: i for i, c in enumerate(section["columns"])} if section else {}
        self.rows = section["rows"] if section else []
        self.present = section is not None

    def column(self, candidates):
        for c in candidates:
            if c in self.columns:
                return c
        return None

    def cell(self, row, column):
        i = self.columns.get(column)
        return row[i] if i is not None and i < len(row) else None

    def by(self, column):
        out = {}
        for row in self.rows:
            v = self.cell(row, column)
            if v is not None and v != "":
                out.setdefault(str(v), row)
        return out


def run_mppcat(mppcat, path):
    p = subprocess.run([mppcat, "--format", "json", path], capture_output=True, timeout=120)
    if p.returncode != 0:
        return None, p.stderr.decode("utf-8", "replace").strip()[-300:]
    try:
        return json.loads(p.stdout.decode("utf-8", "replace")), None
    except json.JSONDecodeError as e:
        return None, "unreadable JSON: %s" % e


# ---- The comparison -------------------------------------------------------------------------


class Result:
    """The cells of one file: counts by (table, column) and the differences."""

    def __init__(self, file, fmt, file_id):
        self.file, self.format, self.file_id = file, fmt, file_id
        self.compared = {}
        self.no_column = {}
        self.differences = []
        self.note = None

    def check(self, table, column, key, ok, ours, theirs, what="value", xml=None):
        """Counts one cell; a difference keeps our cell, the export's value as the report shows it
        and, where that adds the unit or label it is shown with, the XML's own value."""
        c = self.compared.setdefault((table, column), [0, 0])
        c[0] += 1
        if ok:
            c[1] += 1
        else:
            d = {"file": self.file, "table": table, "column": column, "key": key, "ours": ours, "theirs": theirs,
                 "what": what}
            if xml is not None and xml != theirs:
                d["xml"] = xml
            self.differences.append(d)

    def missing_column(self, table, column):
        self.no_column[(table, column)] = self.no_column.get((table, column), 0) + 1


# Custom field families: how their values compare, and the value of a field that is not set.
CUSTOM_FAMILIES = {"Text": ("text", ""), "Outline Code": ("text", ""), "Flag": ("flag", "0"), "Number": ("money", "0"),
                   "Cost": ("cost", "0"), "Duration": ("dur", "PT0H0M0S"), "Date": ("date", "NA"),
                   "Start": ("date", "NA"), "Finish": ("date", "NA")}


def custom_family(name):
    """The (kind, unset value) of a custom field's name ("Text12", "Outline Code3"); None if not one."""
    m = re.match(r"^(Text|Flag|Number|Cost|Date|Start|Finish|Duration|Outline Code)\d+$", name)
    return CUSTOM_FAMILIES[m.group(1)] if m else None


def custom_kind(name):
    family = custom_family(name)
    return family[0] if family else None


# Where the unit a duration is shown in comes from: the record's own format element, or the
# project's work format.
WORK_ELEMENTS = {"Work", "ActualWork", "RemainingWork", "RegularWork", "OvertimeWork", "ActualOvertimeWork",
                 "RemainingOvertimeWork", "ActualWorkProtected", "ActualOvertimeWorkProtected", "BudgetWork",
                 "WorkVariance"}
UNIT_SOURCES = {("tasks", "Duration"): "DurationFormat", ("tasks", "ActualDuration"): "DurationFormat",
                ("tasks", "RemainingDuration"): "DurationFormat", ("summary", "Duration"): "DurationFormat",
                ("tasks", "LevelingDelay"): "LevelingDelayFormat",
                ("assignments", "LevelingDelay"): "LevelingDelayFormat", ("links", "LinkLag"): "LagFormat"}


def shown_unit(table, element, fields, project, format_code=None):
    """The (unit, estimated) Microsoft Project shows a duration element in; None if not known."""
    if element in WORK_ELEMENTS or element.endswith(".Work"):
        return work_unit(project.get("WorkFormat"))
    if format_code is None:
        source = UNIT_SOURCES.get((table, element))
        m = re.match(r"^(Baseline\d+)\.Duration$", element)
        format_code = fields.get(m.group(1) + ".DurationFormat") if m else fields.get(source) if source else None
    unit = duration_unit(format_code, project.get("DurationFormat")) if format_code is not None else None
    # The estimated mark is the task duration's; whether the actual duration shows it is not known.
    return (unit[0], None) if unit and element == "ActualDuration" else unit


# Kinds of difference that --pending can keep from failing a run while the fix is on its way,
# each one where only that is wrong.
PENDABLE = {"day-only": "dates of the right day without their time of day",
            "indented": "names with the outline's indentation before them"}


def judge(kind, cell, value, calendar):
    """Whether the cell shows the value, and what differs: "value", or "unit" where the amount is
    right and only the unit (or the estimated mark) is not the one Microsoft Project shows."""
    if same(kind, cell, value, calendar):
        return True, "value"
    # A date of the right day without its time of day; a name with the outline's indentation
    # before it (a name is what the user typed, its depth is the Outline Level).
    if kind == "date" and day_only(cell, value):
        return False, "day-only"
    if kind == "name" and isinstance(cell, str) and cell != cell.lstrip(" ") and cell.lstrip(" ") == value:
        return False, "indented"
    if isinstance(value, tuple) and kind in ("dur", "tenths", "thousandths") and same(kind, cell, value[0], calendar):
        return False, "unit"
    # An amount a hundred times too large or too small: a scale fault rather than a wrong value.
    scaled = {"cost": (cell_amount, 100), "money": (cell_amount, 1), "percent": (cell_percent, 1),
              "units": (cell_percent, 0.01)}.get(kind)
    if scaled:
        ours, theirs = scaled[0](cell), xml_number(value)
        if ours and theirs and any(near(ours, theirs / scaled[1] * f, 1e-6 * abs(ours)) for f in (100, 0.01)):
            return False, "scale"
    return False, "value"


def unit_shown(value):
    """An XML duration and the unit it is shown in, for the report: "PT8H0M0S in days?"."""
    if not isinstance(value, tuple):
        return value
    amount, unit = value
    return amount if unit is None else "%s in %s%s" % (amount, UNIT_WORDS[unit[0]][1], "?" if unit[1] is True else "")


def compare_record(result, table, ours, row, xml, key, calendar, extra, custom_fields=()):
    """Every field of one XML record against our row."""
    fields = xml["fields"]
    for f in FIELDS[table]:
        if f["when"] == AUTO and fields.get("Manual") == "1":
            continue
        value = fields.get(f["xml"], f["absent"])
        if value is None:
            continue
        column = ours.column(f["column"])
        if column is None:
            result.missing_column(table, f["column"][0])
            continue
        cell = ours.cell(row, column)
        kind = f["kind"]
        if kind == "dur" and table == "resources" and material(fields):
            kind = "quantity"
            value = (value, fields.get("MaterialLabel", ""))
        if kind.startswith("enum:"):
            value = expected_text(kind, value)
            if value is None:
                value = "(code %s)" % fields.get(f["xml"])
        elif kind == "calendar":
            value = extra["calendar name"](value)
        elif kind == "base calendar":
            value = extra["base calendar"](value)
        elif kind == "resource type":
            value = resource_type(fields)
        elif kind in ("dur", "tenths", "thousandths"):
            value = (value, shown_unit(table, f["xml"], fields, extra["project"]))
        shown = quantity_text(*value) if kind == "quantity" else unit_shown(value)
        ok, what = judge(kind, cell, value, calendar)
        result.check(table, column, key, ok, cell, shown, what, value[0] if isinstance(value, tuple) else None)
    # Baselines 0-10.
    for name, value in fields.items():
        m = re.match(r"^Baseline(\d+)\.(\w+)$", name)
        if not m:
            continue
        kinds = dict(_BASELINE)
        if m.group(2) not in kinds:
            continue
        n = m.group(1)
        column = "Baseline%s %s" % ("" if n == "0" else n, m.group(2))
        if column not in ours.columns:
            result.missing_column(table, column)
            continue
        cell = ours.cell(row, column)
        if kinds[m.group(2)] == "dur":
            value = (value, shown_unit(table, name, fields, extra["project"]))
        ok, what = judge(kinds[m.group(2)], cell, value, calendar)
        result.check(table, column, key, ok, cell, unit_shown(value), what, value[0] if isinstance(value, tuple) else None)
    # Custom fields, by the name the export gives their field ID; those the project uses and the
    # record does not set hold their family's unset value.
    custom = dict(xml["custom"])
    for name in custom_fields:
        if name not in custom and custom_family(name):
            custom[name] = custom_family(name)[1]
    for name, value in sorted(custom.items()):
        kind = custom_kind(name)
        if kind is None or name not in ours.columns:
            result.missing_column(table, name)
            continue
        cell = ours.cell(row, name)
        if kind == "dur":
            code = xml.get("custom formats", {}).get(name)
            value = (value, shown_unit(table, name, fields, extra["project"], code) if code else None)
        ok, what = judge(kind, cell, value, calendar)
        result.check(table, name, key, ok, cell, unit_shown(value), what, value[0] if isinstance(value, tuple) else None)


def resource_type(fields):
    """Work, Material or Cost, as Microsoft Project names the XML resource's type."""
    if fields.get("IsCostResource") == "1":
        return "Cost"
    return {"0": "Material", "1": "Work", "2": "Cost"}.get(fields.get("Type"), "(type %s)" % fields.get("Type"))


def material(fields):
    """Whether the XML resource is a material resource, whose work is a quantity of its label."""
    return fields.get("Type") == "0" and fields.get("IsCostResource") != "1"


def task_lists_agree(tasks, export):
    """Whether an export of another save lists the same tasks (unique IDs and names), so that it
    can stand for this save's. Only pairs the files: the names themselves are compared exactly
    with the export's later, so an indentation before them does not keep a file from its pair."""
    by_uid = tasks.by("Unique ID")
    for t in export["tasks"]:
        f = t["fields"]
        if f.get("UID") == "0" or f.get("IsNull") == "1":
            continue
        row = by_uid.get(f.get("UID"))
        if row is None:
            return False
        if (strip_indent(tasks.cell(row, "Name")) or "") != f.get("Name", ""):
            return False
    return True


def compare_file(mppcat, mpp_path, xml_path, known_names=None):
    name = os.path.basename(mpp_path)
    doc, error = run_mppcat(mppcat, mpp_path)
    result = Result(name, file_format(name), doc.get("fileId") if doc else None)
    if doc is None:
        result.note = "mppcat failed: %s" % error
        result.check("(file)", "(read)", "", False, error, "the file's tables")
        return result
    export = read_export(xml_path, known_names)
    sections = {s["key"]: s for s in doc.get("sections", [])}
    tasks = Table(sections.get("tasks"))
    if saving_year(name) != saving_year(os.path.basename(xml_path)) and not task_lists_agree(tasks, export):
        result.note = "skipped: the export %s is of another revision (the task lists differ)" % os.path.basename(xml_path)
        return result
    result.note = "against " + os.path.basename(xml_path)
    p = export["project"]
    calendar = Calendar(float(p.get("MinutesPerDay", 480)), float(p.get("MinutesPerWeek", 2400)),
                        float(p.get("DaysPerMonth", 20)))
    cals = export["calendars"]

    def calendar_name(uid):
        return "None" if uid in ("-1", "") or uid not in cals else cals[uid].get("Name", "")

    def base_calendar(uid):
        c = cals.get(uid)
        if c is None:
            return ""
        if c.get("IsBaseCalendar") == "1":
            return c.get("Name", "")
        return calendar_name(c.get("BaseCalendarUID", "-1")) if c.get("BaseCalendarUID", "-1") != "-1" else ""

    extra = {"calendar name": calendar_name, "base calendar": base_calendar, "project": p}

    # Tasks, by unique ID.
    task_id = {t["fields"].get("UID"): t["fields"].get("ID") for t in export["tasks"]}
    ours_by_uid = tasks.by("Unique ID")
    for t in export["tasks"]:
        f = t["fields"]
        uid = f.get("UID")
        key = "UID " + str(uid)
        row = ours_by_uid.get(uid)
        result.check("tasks", "(row)", key, row is not None, "no row" if row is None else "row",
                     "null task" if f.get("IsNull") == "1" else f.get("Name", ""))
        if row is None:
            continue
        if f.get("IsNull") == "1":
            cell = tasks.cell(row, "ID")
            result.check("tasks", "ID", key, same("int", cell, f.get("ID"), calendar), cell, f.get("ID"))
            continue
        compare_record(result, "tasks", tasks, row, t, key, calendar, extra, export["custom fields"]["tasks"])
        if "Predecessors" in tasks.columns:
            cell = tasks.cell(row, "Predecessors")
            theirs = xml_links(t["links"], task_id, calendar, p.get("DurationFormat", "7"))
            ours = canonical_links(cell, calendar)

            def amounts(links):
                return None if links is None else [link[:3] for link in links]

            result.check("tasks", "Predecessors", key, ours == theirs, cell, links_text(theirs),
                         "unit" if ours != theirs and amounts(ours) == amounts(theirs) else "value")
        else:
            result.missing_column("tasks", "Predecessors")

    extra_rows(result, "tasks", tasks, {t["fields"].get("UID") for t in export["tasks"]}, "Name")

    # Resources, by unique ID; the XML's resource 0 is no row of Microsoft Project's sheet.
    resources = Table(sections.get("resources"))
    res_by_uid = resources.by("Unique ID")
    resource_of = {r["fields"].get("UID"): r["fields"] for r in export["resources"]}
    for r in export["resources"]:
        f = r["fields"]
        uid = f.get("UID")
        if uid == "0":
            continue
        key = "UID " + str(uid)
        row = res_by_uid.get(uid)
        result.check("resources", "(row)", key, row is not None, "no row" if row is None else "row",
                     "null resource" if f.get("IsNull") == "1" else f.get("Name", ""))
        if row is None:
            continue
        if f.get("IsNull") == "1":
            continue
        compare_record(result, "resources", resources, row, r, key, calendar, extra,
                       export["custom fields"]["resources"])

    extra_rows(result, "resources", resources,
               {r["fields"].get("UID") for r in export["resources"] if r["fields"].get("UID") != "0"},
               resources.column(("Name", "Resource Name")))

    # Assignments, by (task ID, resource ID) and within one pair in the order of their unique IDs.
    assignments = Table(sections.get("assignments"))
    task_of = {t["fields"].get("UID"): t["fields"] for t in export["tasks"]}
    ours_pairs = {}
    for row in assignments.rows:
        k = (str(assignments.cell(row, "ID")), str(assignments.cell(row, "Resource ID") or ""))
        ours_pairs.setdefault(k, []).append(row)
    theirs_pairs = {}
    for a in export["assignments"]:
        f = a["fields"]
        t = task_of.get(f.get("TaskUID"), {})
        res = resource_of.get(f.get("ResourceUID"))
        k = (str(t.get("ID", "uid " + str(f.get("TaskUID")))), str(res.get("ID")) if res and f.get("ResourceUID") != "-65535" else "")
        theirs_pairs.setdefault(k, []).append((a, t, res))
    for k, xs in sorted(theirs_pairs.items()):
        rows = ours_pairs.get(k, [])
        for i, (a, t, res) in enumerate(sorted(xs, key=lambda x: int(x[0]["fields"].get("UID", "0")))):
            key = "task %s / resource %s" % (k[0], k[1] or "none")
            row = rows[i] if i < len(rows) else None
            result.check("assignments", "(row)", key, row is not None, "no row" if row is None else "row",
                         "assignment %s" % a["fields"].get("UID"))
            if row is None:
                continue
            # The task's and the resource's fields that the assignment shows.
            derived = [("Name", t.get("Name", ""))]
            if res and k[1]:
                derived += [("Resource Name", res.get("Name", "")), ("Resource Initials", res.get("Initials", "")),
                            ("Resource Group", res.get("Group", "")), ("Resource Type", resource_type(res))]
            else:
                derived += [("Resource Name", "")]
            for column, value in derived:
                if column not in assignments.columns:
                    result.missing_column("assignments", column)
                    continue
                cell = assignments.cell(row, column)
                ok, what = judge("name" if column in ("Name", "Resource Name") else "text", cell, value, calendar)
                result.check("assignments", column, key, ok, cell, value, what)
            compare_record(result, "assignments", assignments, row, a, key, calendar, extra,
                           export["custom fields"]["assignments"])
    for k, rows in ours_pairs.items():
        for _ in rows[len(theirs_pairs.get(k, [])):]:
            result.check("assignments", "(extra row)", "task %s / resource %s" % k, False, "row", "no assignment")

    # The project: its summary section and document properties.
    summary_task = task_of.get("0")
    summary = Table(sections.get("summary"))
    if summary_task and summary.rows:
        compare_record(result, "summary", summary, summary.rows[0],
                       {"fields": summary_task, "custom": {}, "links": []}, "project", calendar, extra)
    project = Table(sections.get("project"))
    if project.rows:
        compare_record(result, "project", project, project.rows[0], {"fields": p, "custom": {}, "links": []},
                       "project", calendar, extra)
    else:
        result.missing_column("project", "(row)")
    compare_links(result, Table(sections.get("links")), export, calendar, extra)
    props = {pr.get("name"): pr.get("value") for pr in doc.get("properties", [])}
    for f in FIELDS["properties"]:
        value = p.get(f["xml"])
        if value is None:
            continue
        column = f["column"][0]
        if column not in props:
            result.missing_column("properties", column)
            continue
        cell = props[column]
        cell = "" if cell is None else cell
        result.check("properties", column, "project", same(f["kind"], cell, value, calendar), cell, value)
    return result


def compare_links(result, links, export, calendar, extra):
    """Every PredecessorLink of the export's tasks against our links row of the same two tasks, and
    our rows the export does not have."""
    if not links.present:
        result.missing_column("links", "(row)")
        return
    ours = {(str(links.cell(r, "Predecessor Unique ID")), str(links.cell(r, "Successor Unique ID"))): r
            for r in links.rows}
    theirs = set()
    for t in export["tasks"]:
        successor = t["fields"].get("UID")
        for link in t["links"]:
            pair = (link.get("PredecessorUID"), successor)
            theirs.add(pair)
            key = "%s to %s" % pair
            row = ours.get(pair)
            result.check("links", "(row)", key, row is not None, "no row" if row is None else "row", "link")
            if row is not None:
                xml = {"fields": link, "custom": {}, "links": []}
                compare_record(result, "links", links, row, xml, key, calendar, extra)
    for pair in sorted(set(ours) - theirs):
        result.check("links", "(extra row)", "%s to %s" % pair, False, "row", "no link")


def extra_rows(result, name, table, xml_uids, name_column):
    """Our rows whose unique ID the export does not list."""
    for uid, row in sorted(table.by("Unique ID").items(), key=lambda x: int(x[0]) if x[0].isdigit() else -1):
        if uid not in xml_uids:
            result.check(name, "(extra row)", "UID " + uid, False, table.cell(row, name_column), "no such row")


def links_text(links):
    if links is None:
        return "(unreadable links)"
    return ",".join("%d%s%s" % (i, t, "" if lag == 0 else ("%+g min in %s" % (lag, word) if not isinstance(lag, str)
                                                          else "+" + lag))
                    for i, t, lag, word in links)


# ---- Recorded reasons -----------------------------------------------------------------------


def load_reasons(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    out = []
    for e in entries:
        out.append({"files": re.compile(e["files"]), "table": re.compile(e.get("table", ".*")),
                    "column": re.compile(e["column"]), "key": re.compile(e.get("key", ".*")),
                    "ours": re.compile(e.get("ours", ".*"), re.S), "theirs": re.compile(e.get("theirs", ".*"), re.S),
                    "what": re.compile(e.get("what", ".*")), "reason": e["reason"]})
    return out


def reason_for(d, reasons):
    for r in reasons:
        if (r["files"].search(d["file"]) and r["table"].fullmatch(d["table"]) and r["column"].fullmatch(d["column"])
                and r["key"].fullmatch(d["key"]) and r["ours"].fullmatch("null" if d["ours"] is None else str(d["ours"]))
                and (r.get("what") is None or r["what"].fullmatch(d.get("what", "value")))
                and (r["theirs"].fullmatch(str(d["theirs"])) or r["theirs"].fullmatch(str(d.get("xml", d["theirs"]))))):
            return r["reason"]
    return None


# ---- Report ---------------------------------------------------------------------------------


def next_entries(which, corpus):
    """The parts of the corpus's next/ (files that do not read right yet) that a run reads: "all"
    (every folder of next/), "none", "@FILE" (the entries FILE lists, one a line, after # a
    comment) or entries separated by commas; an entry is a folder of next/ ("task-costs") or a
    file in one ("misc/slack9.mpp"). An entry that next/ does not hold is an error, so that a
    misspelt or moved one is not quietly read as nothing."""
    root = os.path.join(corpus, "next")
    if which in (None, "", "none"):
        return []
    if which == "all":
        if not os.path.isdir(root):
            return []
        return sorted(n for n in os.listdir(root) if os.path.isdir(os.path.join(root, n)))
    if which.startswith("@"):
        with open(which[1:], encoding="utf-8") as f:
            entries = [line.split("#", 1)[0].strip() for line in f]
    else:
        entries = [e.strip() for e in which.split(",")]
    entries = [e for e in entries if e]
    for e in entries:
        if os.path.isabs(e) or os.path.normpath(e).startswith("..") or not os.path.exists(os.path.join(root, e)):
            raise ValueError("--next: %s is not in %s" % (e, root))
    return entries


def pending_kinds(text, known):
    """The kinds of fault a --pending list names (separated by commas); an unknown one is an error."""
    kinds = {k for k in text.split(",") if k}
    if kinds - set(known):
        raise ValueError("--pending: no such kind: %s" % ", ".join(sorted(kinds - set(known))))
    return kinds


def corpus_files(corpus, include_incoming, next_parts=()):
    """The .mpp files of generated/, of incoming/ if asked, and of the given parts of next/."""
    roots = [os.path.join(corpus, "generated")] + ([os.path.join(corpus, "incoming")] if include_incoming else [])
    roots += [os.path.join(corpus, "next", e) for e in next_parts]
    out = set()
    for root in roots:
        if os.path.isfile(root):
            out.add(root)
        for dirpath, _, names in os.walk(root):
            for n in names:
                if n.endswith(".mpp"):
                    out.add(os.path.join(dirpath, n))
    return sorted(out)


def exported_pairs(corpus, next_list):
    """(.mpp, its export) for every file of generated/, incoming/ and the parts of next/ that the
    list file names (next_in_tests.txt), that has an export."""
    next_parts = next_entries("@" + next_list, corpus)
    pairs = [(p, paired_export(p)) for p in corpus_files(corpus, True, next_parts)]
    return [(p, x) for p, x in pairs if x]


def corpus_test_pairs(testcase, test_file):
    """For a unittest over the corpus that ctest runs with MPPCAT, MPP_CORPUS_DIR and
    MPP_NEXT_IN_TESTS (default: next_in_tests.txt beside test_file): (mppcat, exported_pairs);
    skips the test without the tool or the corpus."""
    mppcat, corpus = os.environ.get("MPPCAT"), os.environ.get("MPP_CORPUS_DIR")
    if not mppcat or not corpus or not os.path.isdir(os.path.join(corpus, "generated")):
        testcase.skipTest("no mppcat or no corpus (MPPCAT, MPP_CORPUS_DIR)")
    next_list = os.environ.get("MPP_NEXT_IN_TESTS",
                               os.path.join(os.path.dirname(os.path.abspath(test_file)), "next_in_tests.txt"))
    return mppcat, exported_pairs(corpus, next_list)


def totals(results, reasons):
    """Counts by format, by FileId and by column, each [compared, matched, recorded, unexplained]."""
    by = {"format": {}, "fileId": {}, "column": {}, "format column": {}}

    def add(group, key, i, n=1):
        by[group].setdefault(key, [0, 0, 0, 0])[i] += n

    differences = []
    for r in results:
        keys = {"format": r.format, "fileId": str(r.file_id)}
        for (table, column), (n, ok) in r.compared.items():
            for g, k in keys.items():
                add(g, k, 0, n)
                add(g, k, 1, ok)
            add("column", table + ": " + column, 0, n)
            add("column", table + ": " + column, 1, ok)
            add("format column", r.format + " " + table + ": " + column, 0, n)
            add("format column", r.format + " " + table + ": " + column, 1, ok)
        for d in r.differences:
            d = dict(d, format=r.format, fileId=r.file_id)
            d["reason"] = reason_for(d, reasons)
            i = 2 if d["reason"] else 3
            for g, k in keys.items():
                add(g, k, i)
            add("column", d["table"] + ": " + d["column"], i)
            add("format column", r.format + " " + d["table"] + ": " + d["column"], i)
            differences.append(d)
    return by, differences


def pattern_of(file):
    """The file's name with its saving year and format generalised, for grouping differences."""
    return re.sub(r"-project\d+-mpp\d+\.mpp$", "-*.mpp", file)


def print_report(results, by, differences, out, reasons=()):
    w = out.write
    w("Conformance of mppcat's tables with Microsoft Project's XML exports\n")
    w("%d files compared\n\n" % sum(1 for r in results if r.compared))
    header = "%-8s %10s %10s %10s %12s\n" % ("", "compared", "matched", "recorded", "unexplained")
    for group, title in (("format", "By format"), ("fileId", "By FileId")):
        w(title + "\n" + header)
        for k, v in sorted(by[group].items()):
            w("%-8s %10d %10d %10d %12d\n" % ((k,) + tuple(v)))
        t = [sum(v[i] for v in by[group].values()) for i in range(4)]
        w("%-8s %10d %10d %10d %12d\n\n" % (("all",) + tuple(t)))
    unit_only = sum(1 for d in differences if not d["reason"] and d.get("what") == "unit")
    w("Of the unexplained differences, %d are durations of the right amount shown in another unit than\n"
      "Microsoft Project's (or without its estimated mark)" % unit_only)
    for what, text in sorted(PENDABLE.items()):
        w(",\n%d %s" % (sum(1 for d in differences if not d["reason"] and d.get("what") == what), text))
    w(".\n\n")
    w("By column (columns with differences; per format compared/matched/recorded/unexplained)\n")
    for k, v in sorted(by["column"].items()):
        if v[2] == 0 and v[3] == 0:
            continue
        per = []
        for fmt in ("mpp8", "mpp9", "mpp12", "mpp14"):
            x = by["format column"].get(fmt + " " + k)
            if x:
                per.append("%s %d/%d/%d/%d" % ((fmt,) + tuple(x)))
        w("  %-45s %6d compared %6d matched %5d recorded %5d unexplained   %s\n" % ((k,) + tuple(v) + ("  ".join(per),)))
    clean = sum(1 for v in by["column"].values() if v[2] == 0 and v[3] == 0)
    w("  (%d more columns match in every cell)\n\n" % clean)
    no_column = {}
    for r in results:
        for (table, column), n in r.no_column.items():
            no_column.setdefault(table + ": " + column, [0, set()])
            no_column[table + ": " + column][0] += n
            no_column[table + ": " + column][1].add(r.format)
    w("XML fields without a column (%d)\n" % len(no_column))
    for k, (n, formats) in sorted(no_column.items()):
        w("  %-50s %6d values  %s\n" % (k, n, " ".join(sorted(formats, key=lambda f: int(f[3:])))))
    w("\n")
    for title, recorded in (("Unexplained differences", False), ("Recorded differences", True)):
        groups = {}
        for d in differences:
            if bool(d["reason"]) != recorded:
                continue
            groups.setdefault((pattern_of(d["file"]), d["table"], d["column"], d.get("what", "value")), []).append(d)
        w("%s: %d in %d groups\n" % (title, sum(len(g) for g in groups.values()), len(groups)))
        for (pattern, table, column, what), ds in sorted(groups.items()):
            formats = sorted({d["format"] for d in ds})
            w("  %s  %s: %s%s  (%d in %s)%s\n" % (pattern, table, column, "" if what == "value" else " (%s)" % what, len(ds),
                                                 " ".join(formats), "  reason: " + ds[0]["reason"] if recorded else ""))
            for d in ds[:3]:
                w("      %s %s: ours %r, theirs %r\n" % (d["file"], d["key"], d["ours"], d["theirs"]))
        w("\n")
    used = {d["reason"] for d in differences if d["reason"]}
    unused = [r for r in reasons if r["reason"] not in used]
    w("Recorded reasons that no difference of this run has: %d\n" % len(unused))
    for r in unused:
        w("  %s %s: %s\n" % (r["files"].pattern or "(every file)", r["column"].pattern, r["reason"][:100]))
    w("\n")
    skipped = [r for r in results if not r.compared]
    if skipped:
        w("Files not compared\n")
        for r in skipped:
            w("  %s: %s\n" % (r.file, r.note))


def main(argv=None):
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--mppcat", default=os.path.join(top, "build", "bin", "mppcat"), help="the mppcat to run")
    ap.add_argument("--corpus", default=os.environ.get("MPP_CORPUS_DIR", os.path.join(top, "..", "shared", "corpus")),
                    help="the corpus folder, with generated/ (default ../shared/corpus, or $MPP_CORPUS_DIR)")
    ap.add_argument("--include-incoming", action="store_true",
                    help="also the files of the corpus's incoming/ and, unless --next says otherwise, every folder"
                         " of its next/ (where the files with exports are compared)")
    ap.add_argument("--next", metavar="PARTS",
                    help="the parts of next/ read: all, none, @FILE (one a line) or a comma list of folders and"
                         " files of next/ (default: all with --include-incoming, else none)")
    ap.add_argument("--pending", metavar="KINDS", default="",
                    help="differences of these kinds (comma list: %s) are reported and counted as unexplained"
                         " but do not fail the run" % ", ".join(sorted(PENDABLE)))
    ap.add_argument("--reasons", default=os.path.join(top, "tests", "corpus", "conformance_reasons.json"),
                    help="the recorded reasons: file, table, column, key, ours, theirs and what (the kind of"
                         " difference: value, unit, ...) patterns and the reason")
    ap.add_argument("--report-only", action="store_true", help="exit 0 even with unexplained differences")
    ap.add_argument("--details", metavar="FILE", help="write every difference, one JSON object a line")
    ap.add_argument("--json", metavar="FILE", help="write the totals as JSON")
    ap.add_argument("--jobs", type=int, default=min(3, os.cpu_count() or 1), help="mppcat processes at once (3)")
    ap.add_argument("--files", metavar="REGEX", help="only the files whose name matches")
    args = ap.parse_args(argv)

    if not os.path.isdir(os.path.join(args.corpus, "generated")):
        print("conformance: no corpus at %s; nothing compared" % args.corpus)
        return 77
    if not os.access(args.mppcat, os.X_OK):
        print("conformance: no mppcat at %s (build first, or set MPP_BUILD_DIR)" % args.mppcat, file=sys.stderr)
        return 2
    try:
        pending = pending_kinds(args.pending, PENDABLE)
        next_parts = next_entries(args.next if args.next is not None else "all" if args.include_incoming else "none",
                                  args.corpus)
    except (OSError, ValueError) as e:
        print("conformance: %s" % e, file=sys.stderr)
        return 2
    reasons = load_reasons(args.reasons) if os.path.exists(args.reasons) else []
    pairs = []
    for path in corpus_files(args.corpus, args.include_incoming, next_parts):
        if args.files and not re.search(args.files, os.path.basename(path)):
            continue
        xml = paired_export(path)
        if xml:
            pairs.append((path, xml))
    names = corpus_field_names(xml for _, xml in pairs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda p: compare_file(args.mppcat, p[0], p[1], names), pairs))
    by, differences = totals(results, reasons)
    print_report(results, by, differences, sys.stdout, reasons)
    if args.details:
        with open(args.details, "w", encoding="utf-8") as f:
            for d in differences:
                f.write(json.dumps(d, ensure_ascii=False) + "\n")
    if args.json:
        keys = ["compared", "matched", "recorded", "unexplained"]
        doc = {"mppcat": args.mppcat, "files": len([r for r in results if r.compared]),
               "totals": {k: sum(v[i] for v in by["format"].values()) for i, k in enumerate(keys)}}
        unit_only = {}
        for d in differences:
            if not d["reason"] and d.get("what") == "unit":
                unit_only[d["format"]] = unit_only.get(d["format"], 0) + 1
        doc["unexplained in the unit only, by format"] = dict(sorted(unit_only.items()))
        for what in sorted(PENDABLE):
            counts = {}
            for d in differences:
                if not d["reason"] and d.get("what") == what:
                    counts[d["format"]] = counts.get(d["format"], 0) + 1
            doc["unexplained %s, by format" % what] = dict(sorted(counts.items()))
        for g in ("format", "fileId", "column", "format column"):
            doc["by " + g] = {k: dict(zip(keys, v)) for k, v in sorted(by[g].items())}
        no_column = {}
        for r in results:
            for (table, column), n in r.no_column.items():
                no_column[table + ": " + column] = no_column.get(table + ": " + column, 0) + n
        doc["no column"] = dict(sorted(no_column.items()))
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1, ensure_ascii=False)
    unexplained = [d for d in differences if not d["reason"]]
    failing = [d for d in unexplained if d.get("what") not in pending]
    if len(failing) < len(unexplained):
        print("conformance: %d of the differences without a recorded reason are of the kinds given as pending (%s):"
              " they do not fail this run" % (len(unexplained) - len(failing), ", ".join(sorted(pending))))
    if failing and not args.report_only:
        print("conformance: %d differences without a recorded reason" % len(failing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
