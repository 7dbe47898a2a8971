#!/usr/bin/python3
"""mppcat's HTML schedule in a real browser: headless Chromium renders the page of the sample
project and of a real corpus file, and the rendered page is checked against the same file's JSON:
every bar begins and ends where its dates fall on the chart's own time scale (to the hour),
summary tasks get summary bars (also when they last no time) and milestones diamonds, every link
an arrow, the bars are painted where the DOM says (pixels of a screenshot), the page's script and
style ran under its policy, and the page asked for nothing from the network. The scheduler's view
on corpus files: the chart's rows beside the table's under a sticky head of two tiers with the
year, the non-working days of the project's calendar shaded, critical, manually scheduled and
inactive bars in their colours, Hide Bar tasks without a bar, resource names beside the bars,
the status date a line, a one-day project at the scale of a week. Clicking a summary row's
triangle hides the rows inside it, in the table and the chart; it prints on A4 and Letter.

    html_browser_test.py MPPCAT SAMPLE.mpp CORPUS_DIR

Exits 77 (skipped) when Chromium is not installed or cannot start here.
"""
import base64
import contextlib
import datetime
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

MPPCAT, SAMPLE, CORPUS = sys.argv[1:4] if len(sys.argv) >= 4 else ("", "", "")
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
WIDTH = 1280


def chromium_argv(profile):
    """Headless Chromium with a fresh profile, nothing of its own on the network; the sandbox off
    only where it cannot run (as root)."""
    argv = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--hide-scrollbars", "--window-size=%d,%d" % (WIDTH, 900)]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv


def chromium(url, *extra, timeout=120):
    """Runs headless Chromium on url with a fresh profile; returns its stdout."""
    with tempfile.TemporaryDirectory(prefix="mppcat-chromium-") as profile:
        ran = subprocess.run(chromium_argv(profile) + list(extra) + [url], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             timeout=timeout, check=True)
        return ran.stdout.decode("utf-8")


class DevTools:
    """Chromium driven over its DevTools pipe (file descriptors 3 and 4, messages ended by NUL),
    to run script in the page as a user's clicks would."""

    def __init__(self, url):
        self.profile = tempfile.TemporaryDirectory(prefix="mppcat-chromium-")
        to_chromium, self.commands = os.pipe()
        self.replies, from_chromium = os.pipe()

        def pipes():
            a, b = os.dup(to_chromium), os.dup(from_chromium)
            os.dup2(a, 3)
            os.dup2(b, 4)

        argv = chromium_argv(self.profile.name) + ["--remote-debugging-pipe"]
        self.process = subprocess.Popen(argv + [url], close_fds=False, preexec_fn=pipes,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chromium)
        os.close(from_chromium)
        self.pending, self.next_id, self.session = b"", 0, None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        deadline = time.monotonic() + 60
        # The new tab may still show about:blank, complete, before it turns to the page.
        while self.eval("document.URL + ' ' + document.readyState") != url + " complete":
            if time.monotonic() > deadline:
                raise AssertionError("the page did not finish loading")
            time.sleep(0.05)

    def call(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                chunk = os.read(self.replies, 65536)
                if not chunk:
                    raise AssertionError("Chromium closed its DevTools pipe")
                self.pending += chunk
            reply, self.pending = self.pending.split(b"\0", 1)
            reply = json.loads(reply)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise AssertionError(reply["error"])
                return reply["result"]

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise AssertionError(result["exceptionDetails"])
        return result["result"].get("value")

    def close(self):
        try:
            self.session = None
            self.call("Browser.close")
        finally:
            os.close(self.commands)
            os.close(self.replies)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.profile.cleanup()


@contextlib.contextmanager
def sample_in_browser():
    """The sample project's page, open in Chromium over its DevTools pipe."""
    with tempfile.TemporaryDirectory(prefix="mppcat-html-") as directory:
        page = os.path.join(directory, "schedule.html")
        mppcat("--format", "html", "--out", page, SAMPLE)
        browser = DevTools("file://" + page)
        try:
            yield browser
        finally:
            browser.close()


def mppcat(*args):
    return subprocess.run([MPPCAT] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout


class Elements(html.parser.HTMLParser):
    """Every element's tag and attributes, in document order."""

    def __init__(self):
        super().__init__()
        self.elements = []

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))

    handle_startendtag = handle_starttag


def parse(dom):
    parser = Elements()
    parser.feed(dom)
    return parser.elements


def day_number(text):
    """Days since 1970-01-01 of an ISO date or date-time, with the time as a fraction."""
    moment = datetime.datetime.fromisoformat(text)
    return (moment - datetime.datetime(1970, 1, 1)).total_seconds() / 86400


def png_pixels(data):
    """(width, height, rows of RGB(A) bytes) of an 8-bit RGB or RGBA PNG that is not interlaced."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


class Rendered:
    """A project's page as Chromium rendered it, with the project's tasks from its JSON."""

    def __init__(self, path, directory):
        self.page_path = os.path.join(directory, "schedule.html")
        mppcat("--format", "html", "--out", self.page_path, path)
        with open(self.page_path, encoding="utf-8") as f:
            self.page = f.read()
        document = json.loads(mppcat("--format", "json", path))
        tasks = next(s for s in document["sections"] if s["key"] == "tasks")
        self.tasks = [dict(zip(tasks["columns"], row)) for row in tasks["rows"]]
        self.netlog = os.path.join(directory, "net.json")
        started = time.monotonic()
        self.dom = chromium("file://" + self.page_path, "--log-net-log=" + self.netlog, "--dump-dom")
        self.seconds = time.monotonic() - started
        self.elements = parse(self.dom)

    def find(self, tag, **attrs):
        return [a for t, a in self.elements if t == tag and all(a.get(k) == v for k, v in attrs.items())]

    def shapes(self):
        """Row number to the attributes of its bar, summary bar or milestone."""
        return {int(a["data-task"]): a for t, a in self.elements if "data-task" in a}

    def x_of(self, day):
        """Where a day number falls on the rendered time scale, from its first and last lines."""
        ticks = sorted((day_number(a["data-date"]), float(a["data-left"])) for a in self.find("line", **{"class": "tick"}))
        if len(ticks) < 2:
            raise AssertionError("the scale has fewer than two ticks")
        (d0, x0), (d1, x1) = ticks[0], ticks[-1]
        return x0 + (day - d0) * (x1 - x0) / (d1 - d0)


def expected_span(task):
    """The days a task's bar covers: a finish without a time of day is the end of that day."""
    start, finish = day_number(task["Start"]), day_number(task["Finish"])
    if "T" not in task["Finish"] and task["Milestone"] != "Yes" and not task["Duration"].startswith("0 "):
        finish += 1
    return start, finish


def is_summary(tasks, i):
    return tasks[i]["Summary"] == "Yes" or (i + 1 < len(tasks) and tasks[i + 1]["Outline Level"] > tasks[i]["Outline Level"])


def links_of(tasks):
    """(predecessor row, successor row, type) of every link the Predecessors column names."""
    row_of = {str(t["ID"]): i for i, t in enumerate(tasks)}
    links = set()
    for i, task in enumerate(tasks):
        for entry in re.split(r"[,;]", str(task.get("Predecessors", ""))):
            m = re.match(r"\s*(\d+)(FS|SS|FF|SF)?", entry)
            if m and m.group(1) in row_of:
                links.add((row_of[m.group(1)], i, m.group(2) or "FS"))
    return links


class BrowserCase(unittest.TestCase):
    TOLERANCE = 1.0  # CSS pixels

    def check_schedule(self, rendered):
        # The script ran (the policy admitted it by its hash) and measured every shape.
        body = rendered.find("body")[0]
        self.assertIn("data-measured", body, "the page's script did not run")
        shapes = rendered.shapes()
        dated = [i for i, t in enumerate(rendered.tasks) if re.match(r"\d{4}-", str(t.get("Start", "")))]
        self.assertTrue(dated)
        for i in dated:
            task = rendered.tasks[i]
            with self.subTest(row=i, name=task["Name"]):
                if task.get("Hide Bar") == "Yes":
                    self.assertNotIn(i, shapes, "a Hide Bar task has a shape")
                    continue
                self.assertIn(i, shapes, "no shape for a task with dates")
                shape = shapes[i]
                left, right = float(shape["data-left"]), float(shape["data-right"])
                start, finish = expected_span(task)
                if shape["class"] == "milestone":
                    self.assertFalse(is_summary(rendered.tasks, i), "a summary drawn as a diamond")
                    self.assertTrue(task["Milestone"] == "Yes" or task["Duration"].startswith("0 "))
                    self.assertAlmostEqual((left + right) / 2, rendered.x_of(finish), delta=self.TOLERANCE)
                    continue
                self.assertEqual(shape["class"], "summary-bar" if is_summary(rendered.tasks, i) else "bar")
                self.assertAlmostEqual(left, rendered.x_of(start), delta=self.TOLERANCE)
                self.assertAlmostEqual(right, rendered.x_of(finish), delta=self.TOLERANCE)
        drawn = {(int(a["data-from"]), int(a["data-to"]), a["data-type"]) for a in rendered.find("path", **{"class": "link"})}
        hidden = {i for i, t in enumerate(rendered.tasks) if t.get("Hide Bar") == "Yes"}
        self.assertEqual(drawn, {link for link in links_of(rendered.tasks) if not {link[0], link[1]} & hidden})
        self.check_no_network(rendered)

    def check_no_network(self, rendered):
        policy = rendered.find("meta", **{"http-equiv": "Content-Security-Policy"})
        self.assertEqual(len(policy), 1)
        self.assertTrue(policy[0]["content"].startswith("default-src 'none';"), policy[0]["content"])
        # Nothing in the page's markup could name a resource: no attribute that loads one, no URL
        # in any attribute, none in the style sheet or the script. (A file's texts may hold URLs:
        # as text they load nothing.)
        scheme = re.compile(r"(?i)\b(?:https?|ftp|wss?|data|blob|javascript|file):")
        for tag, attrs in parse(rendered.page):
            for name, value in attrs.items():
                self.assertNotIn(name, ("src", "href", "srcset", "action", "xlink:href", "poster", "style"), tag)
                self.assertIsNone(scheme.search(value or ""), (tag, name, value))
        for block in re.findall(r"<(?:style|script)>(.*?)</(?:style|script)>", rendered.page, re.S):
            for pattern in (scheme, re.compile(r"(?i)\burl\(|@import|fetch\(|XMLHttpRequest|import\(")):
                self.assertIsNone(pattern.search(block), pattern.pattern)
        self.assertEqual(page_requests(rendered.netlog), set())


# Chromium's own services, which it may call whatever the page holds.
BROWSER_HOSTS = re.compile(r"(^|\.)(google\.com|googleapis\.com|gvt1\.com|gstatic\.com|googleusercontent\.com)$")


def page_requests(netlog):
    """The URLs Chromium's network log shows it asked for, but for its own services."""
    with open(netlog, encoding="utf-8") as f:
        log = json.load(f)
    urls = set()
    for event in log["events"]:
        url = event.get("params", {}).get("url")
        if not url or url.startswith("file:"):
            continue
        host = re.sub(r":\d+$", "", re.sub(r"^[a-z]+://([^/]*).*$", r"\1", url))
        if not BROWSER_HOSTS.search(host):
            urls.add(url)
    return urls


class NetworkLogTest(unittest.TestCase):
    def test_a_page_that_loads_something_is_caught(self):
        # The network check can fail: a page that asks for an image shows up in the log.
        with tempfile.TemporaryDirectory(prefix="mppcat-html-") as directory:
            page = os.path.join(directory, "loads.html")
            with open(page, "w") as f:
                f.write('<!DOCTYPE html><img src="http://mppcat-check.invalid/x.png">')
            netlog = os.path.join(directory, "net.json")
            chromium("file://" + page, "--log-net-log=" + netlog, "--dump-dom")
            self.assertTrue(any("mppcat-check.invalid" in u for u in page_requests(netlog)))


class SampleTest(BrowserCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory(prefix="mppcat-html-")
        cls.rendered = Rendered(SAMPLE, cls.directory.name)

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def test_bars_links_and_network(self):
        self.check_schedule(self.rendered)

    def test_bars_are_painted_where_the_dom_puts_them(self):
        png = os.path.join(self.directory.name, "schedule.png")
        chromium("file://" + self.rendered.page_path, "--screenshot=" + png, "--window-size=%d,%d" % (2 * WIDTH, 1400))
        with open(png, "rb") as f:
            width, height, channels, rows = png_pixels(f.read())
        svg = self.rendered.find("svg", **{"class": "gantt"})[0]
        page_left, page_top = float(svg["data-page-left"]), float(svg["data-page-top"])
        colours = {"bar": (0x3B, 0x73, 0xB9), "summary-bar": (0x22, 0x22, 0x22), "milestone": (0x22, 0x22, 0x22),
                   "critical": (0xD0, 0x31, 0x2D)}
        for row, shape in self.rendered.shapes().items():
            critical = self.rendered.tasks[row]["Critical"] == "Yes" and shape["class"] != "summary-bar"
            x = int(page_left + (float(shape["data-left"]) + float(shape["data-right"])) / 2)
            y = int(page_top + (float(shape["data-top"]) + float(shape["data-bottom"])) / 2)
            with self.subTest(row=row):
                self.assertLess(y, height, "the shape is below the screenshot")
                pixel = tuple(rows[y][x * channels:x * channels + 3])
                self.assertEqual(pixel, colours["critical" if critical else shape["class"]])
        # Beside a bar, in the same row but before it starts, is the row's background.
        first = self.rendered.shapes()[2]
        x = int(page_left + float(first["data-left"]) - 3)
        y = int(page_top + (float(first["data-top"]) + float(first["data-bottom"])) / 2)
        self.assertNotIn(tuple(rows[y][x * channels:x * channels + 3]), (colours["bar"], colours["critical"]))

    def test_rows_carry_their_outline_level_and_summary_mark(self):
        rows = self.rendered.find("tr")
        levels = [int(a["data-level"]) for a in rows if "data-level" in a]
        self.assertEqual(levels, [t["Outline Level"] for t in self.rendered.tasks])
        summaries = ["summary" in a.get("class", "").split() for a in rows if "data-level" in a]
        self.assertEqual(summaries, [is_summary(self.rendered.tasks, i) for i in range(len(self.rendered.tasks))])


class CollapseTest(unittest.TestCase):
    """The sample's rows: 0 the project (level 0), 1 a summary (1), 2 and 3 inside it (2), 4 (1)."""

    HIDDEN = "Array.from(document.querySelectorAll('table.tasks tbody tr')).map(r => r.hidden)"

    def test_collapsing_a_summary_row_hides_the_rows_inside(self):
        with sample_in_browser() as browser:
            self.assertEqual(browser.eval(self.HIDDEN), [False] * 5)
            steps = [
                ("rows()[1].querySelector('button.toggle').click()", [False, False, True, True, False]),
                ("rows()[0].querySelector('button.toggle').click()", [False, True, True, True, True]),
                # Expanding the project shows its rows again, the collapsed summary's still hidden.
                ("rows()[0].querySelector('button.toggle').click()", [False, False, True, True, False]),
                ("rows()[1].querySelector('button.toggle').click()", [False] * 5),
                ("document.querySelector('button[data-all=collapse]').click()", [False, True, True, True, True]),
                ("document.querySelector('button[data-all=expand]').click()", [False] * 5),
            ]
            rows = "function rows() { return document.querySelectorAll('table.tasks tbody tr'); } "
            for script, hidden in steps:
                with self.subTest(script=script):
                    browser.eval(rows + script)
                    self.assertEqual(browser.eval(self.HIDDEN), hidden)
            # Collapsed, the chart's rows follow the table's: the hidden rows' shapes go, the row
            # below moves up beside its table row.
            browser.eval(rows + "rows()[1].querySelector('button.toggle').click()")
            seen = browser.eval(PROBE)["rows"]
            self.assertEqual([r["hidden"] for r in seen], [False, False, True, True, False])
            self.assertGreaterEqual(seen[4]["box"]["top"], seen[4]["table"]["top"] - 1)
            self.assertLessEqual(seen[4]["box"]["bottom"], seen[4]["table"]["bottom"] + 1)
            self.assertAlmostEqual(seen[4]["table"]["top"], 2 * ROW, delta=1)
            self.assertEqual(browser.eval(
                "document.querySelectorAll('table.tasks tbody tr')[1]"
                ".querySelector('button.toggle').getAttribute('aria-expanded')"), "false")


# What the page shows of each row, table and chart, measured in the browser (CSS pixels from the
# chart's top left corner), and the chart's scale, shading and lines.
PROBE = """(() => {
  const svg = document.querySelector('svg.gantt'), box = svg.getBoundingClientRect();
  const px = (r) => ({left: r.left - box.left, right: r.right - box.left, top: r.top - box.top, bottom: r.bottom - box.top});
  const rows = Array.from(document.querySelectorAll('table.tasks tbody tr')).map((tr, i) => {
    const g = svg.querySelector('g.row[data-row="' + i + '"]'), shape = g.querySelector('[data-task]');
    const text = g.querySelector('text.resources');
    return {table: px(tr.getBoundingClientRect()), hidden: tr.hidden || g.getAttribute('display') === 'none',
            shape: shape && shape.getAttribute('class'), fill: shape && getComputedStyle(shape).fill,
            box: shape && px(shape.getBoundingClientRect()), resources: text && text.textContent,
            resourcesLeft: text && px(text.getBoundingClientRect()).left};
  });
  const attr = (selector, name) => Array.from(document.querySelectorAll(selector)).map(e => e.getAttribute(name));
  return {rows: rows, dayWidth: Number(svg.getAttribute('data-day-width')), width: box.width,
          nonworking: Array.from(svg.querySelectorAll('rect.nonworking')).map(r => [r.getAttribute('data-from'), r.getAttribute('data-to')]),
          status: attr('svg.gantt line.status-date', 'data-date'),
          major: Array.from(document.querySelectorAll('svg.gantt-scale text.major')).map(t => t.textContent),
          ticks: Array.from(svg.querySelectorAll('line.tick')).map(l => [l.getAttribute('data-date'), px(l.getBoundingClientRect()).left])};
})()"""

RED, TEAL, WHITE, BLUE = "rgb(208, 49, 45)", "rgb(79, 168, 168)", "rgb(255, 255, 255)", "rgb(59, 115, 185)"
ROW = 22  # CSS pixels, the table's and the chart's


def sections_of(path):
    document = json.loads(mppcat("--format", "json", path))
    return {s["key"]: [dict(zip(s["columns"], row)) for row in s["rows"]] for s in document["sections"]}


def nonworking_days(sections, origin, end):
    """The days from origin to end that the project calendar's week and exceptions leave without
    work, by the calendar sections (a calendar without a week of its own takes its base's)."""
    name = sections["project"][0]["Calendar"]
    calendars = {c["Unique ID"]: c for c in sections["calendars"]}
    chain, at = [], next(c["Unique ID"] for c in sections["calendars"] if c["Name"] == name)
    while at in calendars and len(chain) < 8:
        chain.append(at)
        at = calendars[at]["Base Calendar Unique ID"]
    week = {}
    for uid in reversed(chain):
        for h in sections["calendar_hours"]:
            if h["Calendar Unique ID"] == uid and h["Day Type"] in ("Working", "Nonworking"):
                week[(h["Day"] - 1)] = h["Day Type"] == "Working"
    days = set()
    day = datetime.date.fromisoformat(origin)
    while day < datetime.date.fromisoformat(end):
        if not week.get((day.isoweekday() % 7), day.isoweekday() <= 5):
            days.add(day)
        day += datetime.timedelta(days=1)
    return days


class SchedulerViewTest(unittest.TestCase):
    """The Gantt view as a scheduler reads it, on corpus files that hold each kind of task."""

    FILES = {
        "slack": "generated/task-links/task-links-project2010-mpp14.mpp",  # links, critical and manual tasks
        "hidden": "misc/mpp14task.mpp",  # a Hide Bar task
        "inactive": "misc/taskFlags-mpp14Project2010.mpp",  # inactive tasks
        "resources": "generated/assignment-assignments/assignment-assignments-project2010-mpp14.mpp",
        "status": "misc/mpp9header.mpp",  # a status date; the 24 Hours calendar, no day off
        "zero": "generated/calendar-calendars/calendar-calendars-project2010-mpp12.mpp",  # a summary of no time
        "oneday": "generated/task-text/task-text-project2010-mpp14.mpp",
    }

    def open(self, key):
        path = os.path.join(CORPUS, self.FILES[key])
        if not os.path.exists(path):
            self.skipTest("corpus file absent: " + path)
        directory = tempfile.TemporaryDirectory(prefix="mppcat-html-")
        self.addCleanup(directory.cleanup)
        page = os.path.join(directory.name, "schedule.html")
        mppcat("--format", "html", "--out", page, path)
        browser = DevTools("file://" + page)
        self.addCleanup(browser.close)
        sections = sections_of(path)
        return browser, sections, sections["tasks"], browser.eval(PROBE)

    def test_rows_colours_and_shapes(self):
        for key in self.FILES:
            with self.subTest(file=key):
                browser, sections, tasks, seen = self.open(key)
                rows = seen["rows"]
                self.assertEqual(len(rows), len(tasks))
                for i, (task, row) in enumerate(zip(tasks, rows)):
                    # The table's row and the chart's share their place.
                    self.assertAlmostEqual(row["table"]["top"], i * ROW, delta=1, msg=(i, task["Name"]))
                    self.assertAlmostEqual(row["table"]["bottom"] - row["table"]["top"], ROW, delta=1)
                    if task.get("Hide Bar") == "Yes":
                        self.assertIsNone(row["shape"], task["Name"])
                        continue
                    if not str(task.get("Start") or "").startswith(("1", "2")):
                        continue
                    self.assertGreaterEqual(row["box"]["top"], i * ROW - 1)
                    self.assertLessEqual(row["box"]["bottom"], (i + 1) * ROW + 1)
                    summary = is_summary(tasks, i)
                    if summary:
                        self.assertEqual(row["shape"], "summary-bar", task["Name"])
                        continue
                    # Inactive hollow; critical red (a manually scheduled one keeps its dark ends);
                    # manually scheduled teal.
                    expected = (WHITE if task.get("Active") == "No" else
                                RED if task["Critical"] == "Yes" else
                                TEAL if task.get("Task Mode") == "Manually Scheduled" and row["shape"] == "bar" else
                                BLUE if row["shape"] == "bar" else "rgb(34, 34, 34)")
                    self.assertEqual(row["fill"], expected, (i, task["Name"], row["shape"]))
                    names = task.get("Resource Names") or ", ".join(
                        a["Resource Name"] for a in sections.get("assignments", []) if a["ID"] == task["ID"] and a["Resource Name"])
                    if names:
                        self.assertEqual(row["resources"], names)
                        self.assertGreaterEqual(row["resourcesLeft"], row["box"]["right"])
                # Two tiers, the upper with the year.
                self.assertTrue(seen["major"])
                for label in seen["major"]:
                    self.assertRegex(label, r"\b(19|20)\d\d\b")
                # The project calendar's days off, shaded, and no others.
                origin, end = seen["ticks"][0][0], seen["ticks"][-1][0]
                shaded = set()
                for first, after in seen["nonworking"]:
                    day = datetime.date.fromisoformat(first)
                    while day < datetime.date.fromisoformat(after):
                        shaded.add(day)
                        day += datetime.timedelta(days=1)
                self.assertEqual(shaded, nonworking_days(sections, origin, end))
                if key == "slack":
                    self.assertTrue(shaded, "no weekend shaded")
                    self.assertIn(RED, [r["fill"] for r in rows])
                    self.assertIn(TEAL, [r["fill"] for r in rows])
                if key == "status":
                    self.assertEqual(seen["status"], [sections["project"][0]["Status Date"][:10]])
                if key == "oneday":
                    # A week at most 100 px a day, not one day over the whole chart.
                    self.assertLessEqual(seen["dayWidth"], 100)
                    self.assertEqual(len(seen["ticks"]), 8)
                    bar = next(r for r in rows if r["shape"] == "bar")
                    self.assertLess(bar["box"]["right"] - bar["box"]["left"], 100)
                if key == "hidden":
                    self.assertIn(None, [r["shape"] for r in rows])
                if key == "inactive":
                    self.assertIn(WHITE, [r["fill"] for r in rows])
                if key == "zero":
                    self.assertEqual(rows[0]["shape"], "summary-bar")

    def test_the_heads_stay_on_top(self):
        browser, _, _, _ = self.open("inactive")
        # A pane lower than the rows (the style sheet's height set through the CSSOM, which the
        # policy admits), scrolled down: the table's head and the chart's scale stay at its top.
        tops = browser.eval("""(() => {
          const pane = document.querySelector('div.schedule');
          pane.style.maxHeight = '150px';
          pane.scrollTop = 120;
          const top = pane.getBoundingClientRect().top;
          return [document.querySelector('table.tasks thead th').getBoundingClientRect().top - top,
                  document.querySelector('div.chart-head').getBoundingClientRect().top - top, pane.scrollTop];
        })()""")
        self.assertGreater(tops[2], 0, "the pane did not scroll")
        self.assertAlmostEqual(tops[0], 0, delta=1.5)
        self.assertAlmostEqual(tops[1], 0, delta=1.5)


class PrintTest(unittest.TestCase):
    PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11.0)}  # inches

    def test_prints_on_a4_and_letter_with_the_chart_on_a_landscape_page(self):
        with sample_in_browser() as browser:
            for paper, (width, height) in self.PAPERS.items():
                with self.subTest(paper=paper):
                    pdf = base64.b64decode(browser.call("Page.printToPDF", paperWidth=width, paperHeight=height,
                                                        preferCSSPageSize=False)["data"])
                    # Each page's orientation, within 2 points of the paper's size.
                    boxes = [(float(w), float(h)) for w, h in
                             re.findall(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf)]

                    def fits(box, w, h):
                        return abs(box[0] - w * 72) <= 2 and abs(box[1] - h * 72) <= 2

                    kinds = ["portrait" if fits(b, width, height) else "landscape" if fits(b, height, width)
                             else b for b in boxes]
                    self.assertEqual(kinds.count("landscape"), 1, kinds)
                    self.assertEqual(kinds.count("portrait"), len(kinds) - 1, kinds)
            # In print, the chart is no wider than the page it is printed on.
            browser.call("Emulation.setEmulatedMedia", media="print")
            browser.call("Emulation.setDeviceMetricsOverride", width=700, height=1000, deviceScaleFactor=1,
                         mobile=False)
            widths = browser.eval("[document.querySelector('svg.gantt').getBoundingClientRect().width,"
                                  " document.documentElement.clientWidth]")
            self.assertLessEqual(widths[0], widths[1])


class CorpusTest(BrowserCase):
    # Links of every type and lag; durations of every unit, up to months and elapsed ones; dates.
    FILES = ["task-links/task-links-project2010-mpp14.mpp", "task-durations/task-durations-project2019-mpp14.mpp",
             "task-dates/task-dates-project2003-mpp9.mpp"]

    def test_corpus_files(self):
        for name in self.FILES:
            path = os.path.join(CORPUS, "generated", name)
            with self.subTest(file=name):
                if not os.path.exists(path):
                    self.skipTest("corpus file absent: " + path)
                with tempfile.TemporaryDirectory(prefix="mppcat-html-") as directory:
                    rendered = Rendered(path, directory)
                    if name.startswith("task-links"):
                        self.assertEqual({t for _, _, t in links_of(rendered.tasks)}, {"FS", "SS", "FF", "SF"})
                    self.check_schedule(rendered)


if __name__ == "__main__":
    if not CHROMIUM:
        print("SKIPPED: chromium is not installed (scripts/setup.sh installs it)")
        sys.exit(77)
    # A browser that cannot start here at all (no sandbox for a user without namespaces, say)
    # cannot check the page either.
    with tempfile.TemporaryDirectory(prefix="mppcat-chromium-") as probe:
        started = subprocess.run(chromium_argv(probe) + ["--dump-dom", "about:blank"], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=120)
    if started.returncode != 0 or b"<html" not in started.stdout:
        print("SKIPPED: chromium does not start here: " + started.stderr.decode("utf-8", "replace")[-500:])
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
