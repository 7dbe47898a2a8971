"""Memory exhausted at every allocation of a reading, and in the host's own memory.

Usage: memory_exhaustion_test.py MPPCAT MAKE_SAMPLE CORPUS_DIR [JOBS]

For one real file of each FileId, mppcat --format json runs once for every N from 1 to the number
of memory-handle allocations the file needs, with MPP_FAIL_ALLOCATION=N: each run must exit 7
with one line that says "out of memory", and leave no handle alive. Then a generated project of
20,000 tasks is written in every format with the address space limited to 60 MB: each run exits
0 or 7 with one "out of memory" line, never abort; and it is read (--format none) with the address
space limited to every megabyte from 40 to 72 MB, where the compound-document library's own
allocations fail too: exit 0 or 7 with one "out of memory" line, never a signal (below what the
dynamic loader needs to map the libraries, exit 127 or 8 with the loader's message: nothing can
be done there). Exits 77 (skipped) when the corpus is absent.
"""

import concurrent.futures
import os
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from damaged_files_test import FILES, run, split_report  # noqa: E402

ADDRESS_SPACE = 60 * 1024 * 1024


def failing_allocation(mppcat, path, n):
    env = dict(os.environ, MPP_FAIL_ALLOCATION=str(n))
    try:
        p = subprocess.run([mppcat, "--format", "json", path], capture_output=True, timeout=60, env=env)
    except subprocess.TimeoutExpired:
        return "allocation %d: no end" % n
    report, err = split_report(p.stderr)
    if p.returncode != 7:
        return "allocation %d: exit %d %s" % (n, p.returncode, err)
    if len(err) != 1 or "out of memory" not in err[0]:
        return "allocation %d: not one out-of-memory line: %s" % (n, err)
    if report is None or report[1] != 0:
        return "allocation %d: handles left alive: %s" % (n, report)
    return ""


def limited(size=ADDRESS_SPACE):
    resource.setrlimit(resource.RLIMIT_AS, (size, size))


# What the dynamic loader, and glib as it starts, say when the address space cannot hold them.
LOADER = ("failed to map segment", "cannot allocate TLS", "error while loading shared libraries",
          "gthread-posix.c): Unexpected error from C library during 'malloc'")


def storage_library_memory(mppcat, project):
    """Reading under address-space limits small enough for libgsf's allocations to fail."""
    problems = []
    started = False  # a smaller limit than one that mppcat itself answered is below the libraries' needs
    for mb in range(40, 73):
        p = subprocess.run([mppcat, "--format", "none", project], capture_output=True, timeout=60,
                           preexec_fn=lambda: limited(mb << 20))
        err = p.stderr.decode("utf-8", "replace").splitlines()
        if not started and p.returncode not in (0, 7):
            if p.returncode in (127, 8, -6) and any(m in line for line in err for m in LOADER):
                continue
        started = True
        if p.returncode == 0:
            continue
        if p.returncode != 7 or len(err) != 1 or "out of memory" not in err[0]:
            problems.append("--format none in %d MB: exit %d %s" % (mb, p.returncode, err))
    return problems


def host_memory(mppcat, make_sample, work):
    """The host's own allocations under a small address space: exit 7, never an abort."""
    project = os.path.join(work, "large.mpp")
    subprocess.run([make_sample, "--tasks", "20000", "--file-id", "1228", project], check=True,
                   capture_output=True)
    problems = []
    for fmt in ("json", "jsonl", "csv", "sqlite", "html", "text", None):
        args = [mppcat] + (["--format", fmt] if fmt else [])
        if fmt in ("jsonl", "csv", "html", "text"):
            args += ["--out", os.path.join(work, "out-" + fmt)]
        elif fmt == "sqlite":
            args += ["--out", os.path.join(work, "out.db")]
        p = subprocess.run(args + [project], capture_output=True, timeout=120, preexec_fn=limited)
        err = p.stderr.decode("utf-8", "replace").splitlines()
        if p.returncode == 0:
            continue
        if p.returncode != 7 or len(err) != 1 or "out of memory" not in err[0]:
            problems.append("%s in %d MB: exit %d %s" % (fmt or "summary", ADDRESS_SPACE >> 20, p.returncode, err))
    return problems + storage_library_memory(mppcat, project)


def main():
    mppcat, make_sample, corpus = sys.argv[1], sys.argv[2], sys.argv[3]
    jobs = int(sys.argv[4]) if len(sys.argv) > 4 else min(4, os.cpu_count() or 1)
    missing = [f for f in FILES if not os.path.exists(os.path.join(corpus, f))]
    if missing:
        print("skipped: no corpus file %s" % os.path.join(corpus, missing[0]))
        return 77
    problems = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for rel in FILES:
            path = os.path.join(corpus, rel)
            p = run([mppcat, "--format", "json", path])
            report, _ = split_report(p.stderr)
            if p.returncode != 0 or report is None:
                problems.append("%s: the undamaged reading fails" % rel)
                continue
            results = pool.map(lambda n: failing_allocation(mppcat, path, n), range(1, report[0] + 1))
            problems.extend("%s: %s" % (rel, r) for r in results if r)
            print("%s: %d allocations, each failed once" % (rel, report[0]))
    with tempfile.TemporaryDirectory() as work:
        problems.extend(host_memory(mppcat, make_sample, work))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
