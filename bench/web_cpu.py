"""CPU of the page while it animates: build-web/kavort.html in headless
Chromium, Enter pressed, and after a second the CPU time of each of the
browser's processes (all their threads, from /proc) over the seconds given
(10 by default). The figure that counts is the page's renderer process and
the GPU process together: the renderer draws the canvas, the GPU process
composites it onto the screen (with --disable-gpu, in software). The others
are shown beside them. With "phone", the page is on an emulated phone
(390 x 844 at a device pixel ratio of 3, touch), where the picture is scaled
to the canvas's 1168 x 876 device pixels.

    python3 bench/web_cpu.py [page] [seconds] [phone]"""

import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from browser import Browser, press  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            fields = pathlib.Path("/proc/%s/stat" % entry).read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def kind(pid):
    try:
        args = pathlib.Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")
    except OSError:
        return None
    # Forked processes rewrite their command line into one string.
    for a in b" ".join(args).split():
        if a.startswith(b"--type="):
            return a[7:].decode()
    return "browser"


def cpu_seconds(pid):
    try:
        fields = pathlib.Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def main():
    page = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/kavort.html").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    phone = len(sys.argv) > 3 and sys.argv[3] == "phone"
    with Browser() as b:
        if phone:
            b.emulate_phone(390, 844, 3)
        b.open(page.as_uri())
        b.wait_for(lambda: b.evaluate("kavort_test.state") == "running" and b.evaluate("kavort_test.presents") > 0,
                   what="the title screen")
        press(b, "Enter")
        b.wait_for(lambda: b.evaluate("kavort_test.frames.length") > 0, what="the animation")
        time.sleep(1.0)
        pids = descendants(b.process.pid)
        before = {p: cpu_seconds(p) for p in pids}
        frames0, presents0 = b.evaluate("[kavort_test.frames.length, kavort_test.presents]")
        start = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - start
        after = {p: cpu_seconds(p) for p in pids}
        frames1, presents1 = b.evaluate("[kavort_test.frames.length, kavort_test.presents]")
        print("machine: %d cores; %.1f s of animation, %d frames, %d presents%s" %
              (os.cpu_count(), wall, frames1 - frames0, presents1 - presents0, " on the phone" if phone else ""))
        used = {p: after[p] - before[p] for p in pids if before[p] is not None and after[p] is not None}
        renderers = [p for p in used if kind(p) == "renderer"]
        page = max(renderers, key=lambda p: used[p])  # the only page that does anything
        gpu = [p for p in used if kind(p) == "gpu-process"]
        counted = [page] + gpu
        print("page's renderer and GPU process: %.2f %% of one core" %
              (sum(used[p] for p in counted) / wall * 100))
        print("  %-12s pid %-7d %6.2f %% of one core" % ("renderer", page, used[page] / wall * 100))
        for p in gpu:
            print("  %-12s pid %-7d %6.2f %% of one core" % ("gpu-process", p, used[p] / wall * 100))
        for p in sorted(used, key=lambda p: -used[p]):
            if p not in counted and used[p] > 0:
                print("  %-12s pid %-7d %6.2f %% of one core" % (kind(p), p, used[p] / wall * 100))
        print("all of Chromium's processes: %.2f %% of one core" % (sum(used.values()) / wall * 100))


if __name__ == "__main__":
    main()
