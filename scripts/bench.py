"""The benchmark behind scripts/bench.sh (see there for the options).

For every size and FileId it writes a generated project with mpp_make_sample, then runs, in
rounds, the floor (mpp_floor: libgsf opens the file and reads every stream once) and mppcat in each
output format, one after another, each under /usr/bin/time, writing to /dev/null. Per program it
prints the median wall and CPU time (user + system), the peak resident memory, rows per second and
input megabytes per second; then the ratios json/floor (and none/floor, json/none when mppcat has
the none format) per file, and time(largest)/time(next size down) per FileId and program.

Rows are the rows the generated project holds: N tasks, N/5 resources, 2N assignments.

With --in-process it times the reading inside one process instead, each run a process of its own
under /usr/bin/time for its peak memory: mppcat --format json (the whole process, for
comparison), the C++ Reader's Discard and Read (mpp_read_bench), and Python's mppfilter.read and
read + to_pandas (bench_read.py); the in-process times are the reading's own, without the start
of the process. Then time(largest)/time(next size down) and each program's ratio to mppcat json.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

FILE_IDS = [1223, 1224, 1225, 1226, 1228, 1233]
PIN = []  # taskset -c LIST, with --cpus


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    p.add_argument("--sizes", default="1000 10000 100000")
    p.add_argument("--file-ids", default=" ".join(map(str, FILE_IDS)))
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--keep", help="write the generated files here and keep them")
    p.add_argument("--in-process", action="store_true",
                   help="C++ Read and Discard, Python read and read + to_pandas, beside mppcat json")
    p.add_argument("--cpus", help="pin every run to these cores (taskset -c LIST)")
    p.add_argument("--check", action="store_true",
                   help="fail unless every program read every file (exit 0, some output)")
    p.add_argument("--corpus", metavar="DIR",
                   help="instead: every .mpp file below DIR read by the floor and by mppcat --format json "
                        "(its own FileId), whole processes interleaved, with the ratio json/floor per file")
    return p.parse_args(argv)


def mppcat_formats(mppcat):
    """The output formats this mppcat offers, of those the benchmark times."""
    help_text = subprocess.run([mppcat, "--help"], capture_output=True, text=True).stdout
    offered = help_text.split("--format", 1)[-1].split("\n", 2)[0]
    return [f for f in ("none", "json", "jsonl", "csv", "sqlite") if f in offered]


def output_bytes(path):
    """Bytes below path (a file or a folder of files)."""
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(path) for f in fs)


def timed(command, out_path, writes_itself):
    """(wall s, cpu s, peak KiB, output bytes) of one run, its standard output into out_path
    unless the command writes there itself; raises on a non-zero exit. Wall and CPU time are
    measured here (microseconds), the peak resident memory by /usr/bin/time."""
    if writes_itself and os.path.isfile(out_path):
        os.remove(out_path)  # a database is replaced, not appended to
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t, \
            tempfile.TemporaryFile() as err, \
            open(os.devnull if writes_itself else out_path, "wb") as out:
        began = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", t.name] + PIN + command, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - began
        child.returncode = os.waitstatus_to_exitcode(status)
        peak = int(t.read().split()[-1]) if child.returncode == 0 else 0
        if child.returncode != 0:
            err.seek(0)
            raise RuntimeError("%s exited %d: %s" % (" ".join(command), child.returncode,
                                                      err.read().decode(errors="replace").strip()))
    return wall, usage.ru_utime + usage.ru_stime, peak, output_bytes(out_path)


def corpus(args, floor, mppcat):
    """The real files: json/floor per file, whole processes, medians of interleaved runs. A file
    that either program does not read with exit 0 is listed and left out of the ratios."""
    paths = sorted(os.path.join(d, f) for d, _, fs in os.walk(args.corpus) for f in fs if f.endswith(".mpp"))
    if not paths:
        sys.exit("bench: no .mpp file below %s" % args.corpus)
    print("build %s, %d runs each, medians; %d files below %s" %
          (os.path.abspath(args.build), args.runs, len(paths), args.corpus))
    commands = {"floor": lambda p: [floor, p], "json": lambda p: [mppcat, "--format", "json", p]}
    ratios, skipped = [], []
    with tempfile.TemporaryDirectory(prefix="mpp-bench-") as workdir:
        out = os.path.join(workdir, "out")
        for path in paths:
            samples = {p: [] for p in commands}
            try:
                for _ in range(args.runs):
                    for p, command in commands.items():
                        samples[p].append(timed(command(path), out, False))
            except RuntimeError as e:
                why = str(e).splitlines()[0]
                skipped.append((path, why if len(why) <= 160 else "…" + why[-159:]))
                continue
            floor_s = statistics.median(s[0] for s in samples["floor"])
            json_s = statistics.median(s[0] for s in samples["json"])
            ratios.append((json_s / floor_s, floor_s, json_s, os.path.getsize(path), path))
    ratios.sort()
    print("%9s %9s %7s %10s  %s" % ("floor s", "json s", "ratio", "bytes", "file (the 15 highest ratios)"))
    for r, f, j, size, path in ratios[-15:]:
        print("%9.4f %9.4f %7.2f %10d  %s" % (f, j, r, size, os.path.relpath(path, args.corpus)))
    values = [r[0] for r in ratios]
    print("\njson/floor over %d files: min %.2f, median %.2f, max %.2f; %d above 1.5" %
          (len(values), min(values), statistics.median(values), max(values), sum(v > 1.5 for v in values)))
    for path, why in skipped:
        print("left out (not read with exit 0): %s: %s" % (os.path.relpath(path, args.corpus), why))


def in_process(args, bindir, make_sample, mppcat):
    """The readings in one process: per size and FileId the median of each program's own time
    (mppcat json: its whole process) and its peak memory, runs interleaved."""
    read_bench = os.path.join(bindir, "mpp_read_bench")
    python_dir = os.path.join(args.build, "python")
    bench_read = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_read.py")
    programs = {
        "json": lambda p, f: [mppcat, "--file-id", str(f), "--format", "json", p],
        "discard": lambda p, f: [read_bench, "discard", p],
        "Read": lambda p, f: [read_bench, "read", p],
        "py read": lambda p, f: ["/usr/bin/python3", bench_read, python_dir, "read", p],
        "py pandas": lambda p, f: ["/usr/bin/python3", bench_read, python_dir, "pandas", p],
    }
    sizes = [int(s) for s in args.sizes.split()]
    file_ids = [int(f) for f in args.file_ids.split()]
    workdir = args.keep or tempfile.mkdtemp(prefix="mpp-bench-")
    os.makedirs(workdir, exist_ok=True)
    print("in-process readings, %d runs each, medians%s; ms: the reading's own time (json: the whole process)" %
          (args.runs, ", pinned to cores " + args.cpus if args.cpus else ""))
    print("%8s %6s %-10s %10s %9s" % ("tasks", "FileId", "prog", "ms", "peak MiB"))
    medians = {}
    for size in sizes:
        for file_id in file_ids:
            path = os.path.join(workdir, "tasks%d-%d.mpp" % (size, file_id))
            subprocess.run([make_sample, "--tasks", str(size), "--file-id", str(file_id), path], check=True)
            samples = {p: [] for p in programs}
            out = path + ".out"
            for _ in range(args.runs):
                for name, command in programs.items():
                    wall, _cpu, peak, _bytes = timed(command(path, file_id), out, False)
                    if name != "json":  # the program's own figure: the first number it prints
                        with open(out) as f:
                            wall = float(f.read().split()[0]) / 1000
                    samples[name].append((wall, peak))
            for name in programs:
                wall = statistics.median(s[0] for s in samples[name])
                peak = statistics.median(s[1] for s in samples[name])
                medians[(size, file_id, name)] = wall
                print("%8d %6d %-10s %10.1f %9.1f" % (size, file_id, name, wall * 1000, peak / 1024), flush=True)
            if not args.keep:
                os.remove(path)
                os.remove(out)
    print("\nratio to mppcat json (same file), median times")
    for size in sizes:
        for file_id in file_ids:
            print("%8d %6d  %s" % (size, file_id, "  ".join(
                "%s %5.2f" % (n, medians[(size, file_id, n)] / medians[(size, file_id, "json")])
                for n in programs if n != "json")))
    for small, big in zip(sorted(sizes), sorted(sizes)[1:]):
        print("\ntime(%d)/time(%d), median times" % (big, small))
        for file_id in file_ids:
            print("%6d  %s" % (file_id, "  ".join(
                "%s %6.2f" % (n, medians[(big, file_id, n)] / medians[(small, file_id, n)]) for n in programs)))
    if not args.keep:
        os.rmdir(workdir)


def main(argv):
    args = parse_args(argv)
    if args.cpus:
        PIN[:] = ["taskset", "-c", args.cpus]
    bindir = os.path.join(args.build, "bin")
    make_sample, floor, mppcat = (os.path.join(bindir, n) for n in ("mpp_make_sample", "mpp_floor", "mppcat"))
    for tool in (make_sample, floor, mppcat, "/usr/bin/time"):
        if not os.access(tool, os.X_OK):
            sys.exit("bench: %s is missing (build first; /usr/bin/time is Debian's time package)" % tool)
    if args.corpus:
        corpus(args, floor, mppcat)
        return
    if args.in_process:
        in_process(args, bindir, make_sample, mppcat)
        return
    sizes = [int(s) for s in args.sizes.split()]
    file_ids = [int(f) for f in args.file_ids.split()]
    formats = mppcat_formats(mppcat)
    programs = ["floor"] + formats
    workdir = args.keep or tempfile.mkdtemp(prefix="mpp-bench-")
    os.makedirs(workdir, exist_ok=True)

    medians = {}  # (size, file_id, program) -> (wall, cpu, peak KiB)
    build_type = "?"
    cache = os.path.join(args.build, "CMakeCache.txt")
    if os.path.exists(cache):
        for line in open(cache):
            if line.startswith("CMAKE_BUILD_TYPE:"):
                build_type = line.split("=", 1)[1].strip() or "(none)"
    print("build %s (%s), %d runs each, medians; rows: N tasks + N/5 resources + 2N assignments" %
          (os.path.abspath(args.build), build_type, args.runs))
    print("%8s %6s %-6s %9s %9s %9s %11s %9s %11s" %
          ("tasks", "FileId", "prog", "wall s", "cpu s", "peak MiB", "rows/s", "in MB/s", "out MB"))
    for size in sizes:
        for file_id in file_ids:
            path = os.path.join(workdir, "tasks%d-%d.mpp" % (size, file_id))
            subprocess.run([make_sample, "--tasks", str(size), "--file-id", str(file_id), path], check=True)
            mb = os.path.getsize(path) / 1e6
            rows = size + max(1, size // 5) + 2 * size
            # Every program writes a file (csv a folder of them, sqlite its database), as a user's
            # run would.
            outputs = {"floor": path + ".floor"}
            commands = {"floor": [floor, path]}
            for f in formats:
                commands[f] = [mppcat, "--file-id", str(file_id), "--format", f, path]
                outputs[f] = path + "." + f
                if f == "csv":
                    os.makedirs(outputs[f], exist_ok=True)
                if f in ("csv", "sqlite"):
                    commands[f] += ["--out", outputs[f]]
            samples = {p: [] for p in programs}
            for _ in range(args.runs):
                for p in programs:  # interleaved: every round runs each program once
                    samples[p].append(timed(commands[p], outputs[p], p in ("csv", "sqlite")))
            for p in programs:
                wall = statistics.median(s[0] for s in samples[p])
                cpu = statistics.median(s[1] for s in samples[p])
                peak = statistics.median(s[2] for s in samples[p])
                out_mb = samples[p][0][3] / 1e6
                if args.check and p != "none" and samples[p][0][3] == 0:
                    sys.exit("bench: %s wrote nothing for %s" % (p, path))
                medians[(size, file_id, p)] = (wall, cpu, peak)
                per_s = 1 / wall
                print("%8d %6d %-6s %9.3f %9.3f %9.1f %11.0f %9.1f %11.1f" %
                      (size, file_id, p, wall, cpu, peak / 1024, rows * per_s, mb * per_s, out_mb), flush=True)
            if not args.keep:
                for o in list(outputs.values()) + [path]:
                    if os.path.isdir(o):
                        for f in os.listdir(o):
                            os.remove(os.path.join(o, f))
                        os.rmdir(o)
                    else:
                        os.remove(o)

    print("\nratios of median wall times")
    pairs = [("json", "floor")] + ([("none", "floor"), ("json", "none")] if "none" in formats else [])
    for size in sizes:
        for file_id in file_ids:
            cells = []
            for a, b in pairs:
                cells.append("%s/%s %7.2f" % (a, b, medians[(size, file_id, a)][0] / medians[(size, file_id, b)][0]))
            print("%8d %6d  %s" % (size, file_id, "  ".join(cells)))
    if len(sizes) >= 2:
        big, small = sorted(sizes)[-1], sorted(sizes)[-2]
        print("\ntime(%d)/time(%d), median wall times" % (big, small))
        for file_id in file_ids:
            cells = ["%s %6.2f" % (p, medians[(big, file_id, p)][0] / medians[(small, file_id, p)][0]) for p in programs]
            print("%6d  %s" % (file_id, "  ".join(cells)))
    if not args.keep:
        os.rmdir(workdir)


if __name__ == "__main__":
    main(sys.argv[1:])
