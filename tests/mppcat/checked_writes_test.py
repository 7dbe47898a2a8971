"""Writes that fail are failures: exit 9 with the system's reason, and no file cut short.

Usage: checked_writes_test.py MPPCAT SAMPLE

Standard output that is full (/dev/full) or closed gives exit 9 and one line naming standard
output and the reason, for every format that writes there. --out with the file size limited
(RLIMIT_FSIZE, so that a write fails with EFBIG as on a full disk) gives exit 9 and one line
naming the file and the reason; the file is then absent, never present and cut short, and no
temporary file is left beside it. An output written whole leaves nothing but its own files.
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile

STDOUT_FORMATS = (["--format", "json"], ["--format", "jsonl"], ["--format", "text"], ["--format", "html"],
                  ["--format", "csv", "--section", "tasks"], [])
OUT_FORMATS = (("json", "document.json"), ("csv", "summary.csv"), ("jsonl", "summary.jsonl"), ("html", "schedule.html"),
               ("text", "document.txt"))
LIMIT = 100  # bytes a file may grow to: less than any of the sample's outputs


def limited():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))


def main():
    mppcat, sample = sys.argv[1], sys.argv[2]
    faults = []

    def expect(what, p, reason):
        err = p.stderr.decode("utf-8", "replace").splitlines()
        if p.returncode != 9 or len(err) != 1 or reason not in err[0]:
            faults.append("%s: exit %d, stderr %s" % (what, p.returncode, err))

    for args in STDOUT_FORMATS:
        with open("/dev/full", "wb") as full:
            p = subprocess.run([mppcat] + args + [sample], stdout=full, stderr=subprocess.PIPE)
        expect("%s to /dev/full" % (args or "summary"), p, "cannot write to standard output: No space left on device")
        p = subprocess.run([mppcat] + args + [sample], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           preexec_fn=lambda: os.close(1))
        expect("%s to a closed stdout" % (args or "summary"), p, "cannot write to standard output: Bad file descriptor")

    with tempfile.TemporaryDirectory() as work:
        for fmt, name in OUT_FORMATS:
            out = os.path.join(work, fmt)
            os.mkdir(out)
            target = os.path.join(out, name) if fmt == "html" else out
            p = subprocess.run([mppcat, "--format", fmt, "--out", target, sample], capture_output=True,
                               preexec_fn=limited)
            path = target if fmt == "html" else os.path.join(out, name)
            expect("--out %s, file size limited" % fmt, p, "cannot write %s: File too large" % path)
            folder = os.path.dirname(path)
            left = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
            for entry in left:
                size = os.path.getsize(os.path.join(folder, entry))
                if entry.startswith(".") or size >= LIMIT:
                    faults.append("--out %s, file size limited: %s left (%d bytes)" % (fmt, entry, size))
            whole = os.path.join(work, "whole-" + fmt)
            os.mkdir(whole)
            target = os.path.join(whole, name) if fmt == "html" else whole
            p = subprocess.run([mppcat, "--format", fmt, "--out", target, sample], capture_output=True)
            folder = whole
            hidden = [e for e in os.listdir(folder) if e.startswith(".")]
            if p.returncode != 0 or hidden:
                faults.append("--out %s: exit %d, left %s" % (fmt, p.returncode, hidden))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
