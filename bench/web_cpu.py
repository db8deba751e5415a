"""CPU of the page while it animates, beside a minimal canvas page drawing one
line a frame at the same rate: build-web/kavort.html and that page, each in a
headless Chromium of its own at the same time, Enter pressed on ours, and
after a second the CPU time of each page's renderer process and its GPU
process (all their threads, in nanoseconds from /proc/PID/task/*/schedstat)
over the seconds given (10 by default). The renderer draws the canvas, the GPU
process composites it onto the screen (with --disable-gpu, in software). The
figure is the ratio of the two, per round, then its median and range. With
"phone", both pages are on an emulated phone (390 x 844 at a device pixel
ratio of 3, touch), where our picture is scaled to the canvas's 1168 x 876
device pixels.

    python3 bench/web_cpu.py [page] [seconds] [phone|window] [rounds]"""

import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
from browser import Browser, press  # noqa: E402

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
    """CPU time of every thread of pid, in seconds: nanoseconds from schedstat."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            total += int(pathlib.Path("/proc/%d/task/%s/schedstat" % (pid, task)).read_text().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total / 1e9


# The peer: a canvas of the picture's size, shown as large as fits, drawing one
# line a frame at the program's frame rate, and nothing else.
MINIMAL_PAGE = """<!doctype html><html><head><meta name="viewport" content="width=device-width">
<style>html,body{margin:0;height:100%;background:#000}
canvas{width:100%;height:100%;object-fit:contain;image-rendering:pixelated;display:block}</style></head>
<body><canvas width="640" height="480"></canvas><script>
const g = document.querySelector("canvas").getContext("2d");
let n = 0;
setInterval(() => {
  g.strokeStyle = "hsl(" + (n * 37 % 360) + ",100%,50%)";
  g.beginPath();
  g.moveTo((n * 97) % 640, (n * 61) % 480);
  g.lineTo(639 - (n * 53) % 640, 479 - (n * 37) % 480);
  g.stroke();
  n++;
}, 54.925);
</script></body></html>
"""


def page_processes(b):
    """The busiest renderer and the GPU processes of a browser, with their CPU so far."""
    pids = descendants(b.process.pid)
    return {p: cpu_seconds(p) for p in pids if kind(p) in ("renderer", "gpu-process")}


def used(before, after):
    """CPU between two samples: the busiest renderer (the page) and the GPU process."""
    spent = {p: after[p] - before[p] for p in before if p in after and before[p] is not None and after[p] is not None}
    renderers = [p for p in spent if kind(p) == "renderer"]
    gpu = [p for p in spent if kind(p) == "gpu-process"]
    page = max(renderers, key=lambda p: spent[p]) if renderers else None
    return (spent[page] if page else 0.0), sum(spent[p] for p in gpu)


def start_kavort(b, page, phone):
    if phone:
        b.emulate_phone(390, 844, 3)
    b.open(page.as_uri())
    b.wait_for(lambda: b.evaluate("kavort_test.state") == "running" and b.evaluate("kavort_test.presents") > 0,
               what="the title screen")
    press(b, "Enter")
    b.wait_for(lambda: b.evaluate("kavort_test.frames.length") > 0, what="the animation")


def start_minimal(b, path, phone):
    if phone:
        b.emulate_phone(390, 844, 3)
    b.open(path.as_uri())


def median(values):
    v = sorted(values)
    return v[len(v) // 2]


def main():
    page = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/kavort.html").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    phone = len(sys.argv) > 3 and sys.argv[3] == "phone"
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    with tempfile.TemporaryDirectory(prefix="kavort-web-cpu-") as folder:
        minimal = pathlib.Path(folder) / "minimal.html"
        minimal.write_text(MINIMAL_PAGE)
        ratios, ours, theirs = [], [], []
        for r in range(rounds):
            with Browser() as k, Browser() as m:
                start_kavort(k, page, phone)
                start_minimal(m, minimal, phone)
                time.sleep(1.0)
                k0, m0 = page_processes(k), page_processes(m)
                start = time.monotonic()
                time.sleep(seconds)
                wall = time.monotonic() - start
                k1, m1 = page_processes(k), page_processes(m)
                kr, kg = used(k0, k1)
                mr, mg = used(m0, m1)
                ours.append((kr + kg) / wall * 100)
                theirs.append((mr + mg) / wall * 100)
                ratios.append(ours[-1] / theirs[-1] if theirs[-1] > 0 else 0.0)
                canvas = k.evaluate("(c => c.width + ' x ' + c.height)(document.querySelector('canvas'))")
                print("round %d: kavort page %.2f %% (renderer %.2f, GPU process %.2f; canvas %s), minimal page "
                      "%.2f %% (renderer %.2f, GPU process %.2f): %.2f" %
                      (r + 1, ours[-1], kr / wall * 100, kg / wall * 100, canvas, theirs[-1], mr / wall * 100,
                       mg / wall * 100, ratios[-1]))
        print("machine: %d cores to run on; %d rounds of %.0f s side by side, each page in a headless Chromium of its own%s" %
              (len(os.sched_getaffinity(0)), rounds, seconds, ", on an emulated phone (390 x 844 at pixel ratio 3)" if phone else
               ", in a 1024 x 768 window"))
        print("renderer and GPU process, %% of one core: kavort page %.2f, minimal canvas page %.2f (medians)" %
              (median(ours), median(theirs)))
        print("kavort / minimal page per round: median %.2f (%.2f-%.2f); goal at most 1: %s" %
              (median(ratios), min(ratios), max(ratios), "met" if median(ratios) <= 1 else "MISSED"))


if __name__ == "__main__":
    main()
