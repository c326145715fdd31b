#!/usr/bin/env python3
"""Measures every performance figure of Mirelda and prints one table; run by tools/bench
beside a private sound server, with BENCH_BUILD naming the Release tree."""
import json, math, os, re, shutil, signal, statistics, struct, subprocess, sys, tempfile, time

build = os.path.abspath(os.environ["BENCH_BUILD"])
quick = os.environ.get("BENCH_QUICK") == "1"
reps = 5 if quick else 15
runs = 5 if quick else 25
work = tempfile.mkdtemp(prefix="mirelda-bench.")
# BENCH_ONLY=stall,audio (any of micro, startup, stall, audio, windows, web): a subset, for a closer
# look.
only = set(filter(None, os.environ.get("BENCH_ONLY", "").split(",")))


def wanted(part):
    return not only or part in only

rows = []       # (group, what, value, budget, verdict, method)
problems = []


def row(group, what, value, budget="", verdict="", method=""):
    rows.append((group, what, value, budget, verdict, method))


def verdict(ok):
    return "ok" if ok else "MISSED"


def median(xs):
    return statistics.median(xs) if xs else float("nan")


# --- micro-benchmarks ----------------------------------------------------------------
def gbench(program, flt):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run(
        [os.path.join(build, "bench", program), "--benchmark_filter=" + flt,
         "--benchmark_repetitions=%d" % reps, "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        env=env, capture_output=True, text=True, check=True).stdout
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            f = scale[b["time_unit"]]
            result[b["run_name"]] = (b["real_time"] * f, b["cpu_time"] * f)
    return result


def micro(program, flt, name, label, budget_us, method):
    try:
        r = gbench(program, flt)
    except subprocess.CalledProcessError as e:
        problems.append("%s failed: %s" % (program, e.stderr.strip()[-300:]))
        row("micro", label, "failed", "", "MISSED", method)
        return
    if name not in r:
        problems.append("%s: no result for %s" % (program, name))
        row("micro", label, "missing", "", "MISSED", method)
        return
    wall, cpu = r[name]
    if wall < 1:
        value = "%.1f ns wall, %.1f ns CPU" % (wall * 1e3, cpu * 1e3)
    else:
        value = "%.2f µs wall, %.2f µs CPU" % (wall, cpu)
    if budget_us is None:
        row("micro", label, value, "-", "", method)
    else:
        row("micro", label, value, "≤ %g µs" % budget_us, verdict(wall <= budget_us), method)


gb = "Google Benchmark median of %d repetitions" % reps
if wanted("micro"):
    micro("bench_calc", "BM_rechnen$", "BM_rechnen", "rechnen (tyre formula)", None, gb)
    micro("bench_calc", "BM_computeChangeFullComparison", "BM_computeChangeFullComparison",
          "SET_CHANGE computation alone (calc)", None, gb)
    micro("bench_window", "BM_SET_CHANGE_fullComparison", "BM_SET_CHANGE_fullComparison",
          "SET_CHANGE(0), full comparison 170/60/17", 200,
          gb + "; real TForm1 shown offscreen, model 0")
    micro("bench_signal", "BM_ToneFileSynthesisedAndWritten/192",
          "BM_ToneFileSynthesisedAndWritten/192", "tone file synthesised + written (192 Hz)", 1000,
          gb + "; QSaveFile commit syncs to disk: wall includes the sync")
    micro("bench_signal", "BM_ToneSynthesis/192", "BM_ToneSynthesis/192",
          "  of which synthesis", None, gb)
    micro("bench_signal", "BM_CachedToneFound/0", "BM_CachedToneFound/0",
          "cached tone found: synthesised and compared byte for byte", None,
          gb + "; first start at that speed in a run")
    micro("bench_signal", "BM_CachedToneFound/1", "BM_CachedToneFound/1",
          "cached tone found: synthesised, identity looked up", None,
          gb + "; every later start (one stat)")
    micro("bench_window", "BM_SET_NEEDLE", "BM_SET_NEEDLE", "SET_NEEDLE (real TForm1)", 100, gb)
    micro("bench_gauge", "BM_drawNeedle/1", "BM_drawNeedle/1", "  GaugeCanvas::drawNeedle, dpr 1",
          100, gb)
    micro("bench_window", "BM_sliderStepRepainted", "BM_sliderStepRepainted",
          "speed slider step incl. repaint", None, gb + "; handler + posted UpdateRequest painted")
    micro("bench_window", "BM_SET_WEGSTRECKE", "BM_SET_WEGSTRECKE", "SET_WEGSTRECKE(123.9)", None, gb)


# --- start-up and memory ---------------------------------------------------------------
def start_xvfb():
    for n in range(90, 110):
        if os.path.exists("/tmp/.X%d-lock" % n):
            continue
        p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten",
                              "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdpyinfo", "-display", ":%d" % n], capture_output=True
                              ).returncode == 0:
                return p, ":%d" % n
            if p.poll() is not None:
                break
            time.sleep(0.05)
        p.kill()
        p.wait()
    return None, None


def start_once(program, platform, display):
    env = dict(os.environ, QT_QPA_PLATFORM=platform, MIRELDA_PROBE_SETTLE_MS="1000",
               LD_PRELOAD=os.path.join(build, "bench", "libmirelda_startprobe.so"))
    if display:
        env["DISPLAY"] = display
    t0 = time.monotonic_ns()
    r = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
    for line in r.stderr.splitlines():
        if line.startswith("startprobe:"):
            head = line.split(" title=")[0]
            d = dict(kv.split("=", 1) for kv in head.split()[1:])
            if r.returncode != 0:
                problems.append("%s exited with %d" % (program, r.returncode))
            return (int(d["painted_ns"]) - t0) / 1e6, int(d["rss_kb"])
    problems.append("%s on %s: no probe output (exit %d): %s" % (
        program, platform, r.returncode, r.stderr.strip()[-300:]))
    return None


appdir = os.path.join(work, "app")
os.mkdir(appdir)
mirelda = os.path.join(appdir, "mirelda")
shutil.copy(os.path.join(build, "app", "mirelda"), mirelda)
baseline = os.path.join(build, "bench", "mirelda_baseline")
matched = os.path.join(build, "bench", "mirelda_matched")

xvfb, display = start_xvfb() if wanted("startup") else (None, None)
if wanted("startup") and not xvfb:
    problems.append("Xvfb did not start; xcb figures skipped")
platforms = ([("offscreen", None)] if wanted("startup") else []) + \
    ([("xcb", display)] if xvfb else [])
startmethod = ("launcher CLOCK_MONOTONIC before exec → first frame painted (preloaded "
               "probe), median of %d runs, interleaved with the baselines, the order rotated" % runs)
try:
    for platform, disp in platforms:
        progs = (mirelda, matched, baseline)
        times = {p: [] for p in progs}
        rss = {p: [] for p in progs}
        for prog in progs:  # warm the page cache
            start_once(prog, platform, disp)
        for i in range(runs):
            # Each round in another order: a program started right after another one may
            # pay for what that one leaves behind.
            for prog in progs[i % len(progs):] + progs[:i % len(progs)]:
                res = start_once(prog, platform, disp)
                if res:
                    times[prog].append(res[0])
                    rss[prog].append(res[1])
        m, b = median(times[mirelda]), median(times[baseline])
        w = median(times[matched])
        row("start-up", "mirelda to shown window, %s" % platform, "%.1f ms" % m, "", "",
            startmethod)
        row("start-up", "baseline to shown window, %s" % platform, "%.1f ms" % b, "", "",
            startmethod)
        row("start-up", "ratio mirelda / baseline, %s" % platform, "%.2f" % (m / b), "≤ 1.2",
            verdict(m / b <= 1.2), "ratio of the medians")
        row("start-up", "  the layout alone / baseline, %s" % platform, "%.2f" % (w / b), "", "",
            "bench/matched: the main window's controls and fonts without the program's "
            "start-up work, %.1f ms" % w)
        row("start-up", "  mirelda / the layout alone, %s" % platform, "%.2f" % (m / w), "", "",
            "what the program's own start-up work adds")
        mr, br = median(rss[mirelda]), median(rss[baseline])
        rssmethod = "VmRSS /proc/self/status 1 s after the first frame, median of %d" % runs
        row("memory", "mirelda resident, %s" % platform, "%.1f MB" % (mr / 1024), "", "",
            rssmethod)
        row("memory", "baseline resident, %s" % platform, "%.1f MB" % (br / 1024), "", "",
            rssmethod)
        row("memory", "ratio mirelda / baseline, %s" % platform, "%.2f" % (mr / br), "≤ 1.3",
            verdict(mr / br <= 1.3), "ratio of the medians")
finally:
    if xvfb:
        xvfb.terminate()
        xvfb.wait()


# --- audio through real sound servers ----------------------------------------------------
# The recorder's fragment (parec --latency-msec) per server: see bench/probe/AudioProbe.cpp.
fragment_ms = {"PulseAudio": 5, "PipeWire": 25}


def audio(server):
    """Runs the program with the audio probe beside the server and adds its figures."""
    if not os.environ.get("PULSE_SERVER"):
        problems.append("no sound server: audio figures skipped")
        return
    audiodir = os.path.join(work, "audio-" + server)
    os.mkdir(audiodir)
    prog = os.path.join(audiodir, "mirelda")
    shutil.copy(os.path.join(build, "app", "mirelda"), prog)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               LD_PRELOAD=os.path.join(build, "bench", "libmirelda_audioprobe.so"),
               MIRELDA_PROBE_FRAGMENT_MS=str(fragment_ms[server]))
    command = [prog] if server == "PulseAudio" else [os.path.join(root, "tools",
                                                                   "with-pipewire"), prog]
    r = subprocess.run(command, env=env, capture_output=True, text=True, timeout=400)
    values = {}
    for line in r.stderr.splitlines():
        m = re.match(r"audioprobe: (\w+)=(.*)", line)
        if not m:
            continue
        if m.group(1) == "error":
            problems.append("audio probe (%s): %s" % (server, m.group(2)))
        else:
            values.setdefault(m.group(1), []).append(float(m.group(2)))
    if r.returncode != 0:
        problems.append("mirelda under the audio probe (%s) exited with %d" % (server,
                                                                             r.returncode))

    def fig(key, what, fmt, budget="", check=None, method="", pick=median):
        xs = values.get(key, [])
        group = "audio, " + server
        if not xs:
            row(group, what, "no data", budget, "MISSED" if check else "", method)
            return
        v = pick(xs)
        value = fmt % (v, len(xs))
        if pick is max and check:
            value = value[:-1] + ", %d missed)" % sum(not check(x) for x in xs)
        row(group, what, value, budget, verdict(check(v)) if check else "", method)

    heard = ("click stamped on CLOCK_MONOTONIC → first new sample at nullsink.monitor "
             "(parec, placed by sample count on the fastest arrival)")
    fig("start_ms", "output on → first tone sample (tone cached)", "%.1f ms (n=%d)", "≤ 50 ms",
        lambda v: v <= 50, heard + "; CheckBox1 off/on")
    fig("start_new_file_ms", "first preset → first tone sample (file written)",
        "%.1f ms (n=%d)", "", None, heard + "; JvXPButton2 from off, library loaded then")
    fig("change_ms", "preset click while playing → new frequency (cached)", "%.1f ms (n=%d)",
        "≤ 100 ms", lambda v: v <= 100,
        heard + "; 80 ↔ 160 Hz, first of three periods of the new length")
    fig("change_ms", "  worst of them", "%.1f ms (n=%d)", "", None, "maximum", pick=max)
    fig("change_new_file_ms", "preset click while playing → new frequency (file written)",
        "%.1f ms (n=%d)", "", None, heard + "; six new speeds")
    fig("change_gap_ms", "silence at a switch, worst", "%.2f ms (n=%d)", "≤ 2 ms",
        lambda v: v <= 2, "longest run of |sample| ≤ 32 from 0.1 s before to 1 s after each "
        "switch, maximum over all switches", pick=max)
    fig("busy_gap_ms", "silence after a 150 ms busy window thread, worst", "%.2f ms (n=%d)",
        "none", lambda v: v < 0.1, "window thread sleeps 150 ms while a tone plays; longest "
        "run of |sample| ≤ 32 in the next second, maximum", pick=max)
    fig("stop_ms", "output off → silence", "%.1f ms (n=%d)", "≤ 50 ms", lambda v: v <= 50,
        "click on CheckBox1 → first of 1 ms of silence")
    fig("cpu_pct", "CPU while a tone loops", "%.3f %% of a core (n=%d)", "≤ 0.3 %",
        lambda v: v <= 0.3, "CLOCK_PROCESS_CPUTIME_ID over 10 s windows, recorder stopped")
    fig("cpu_stat_pct", "  same, utime+stime from /proc/self/stat", "%.2f %% (n=%d)", "",
        None, "clock ticks, 10 s windows")
    fig("wakeups_per_s", "  wakeups of the program's threads", "%.1f per s (n=%d)", "", None,
        "voluntary context switches of /proc/self/task/*, 10 s windows")


def reference(server):
    """The server's own dropouts: one long tone played by its own client (paplay), the
    null sink recorded the same way for a minute, about as long as the probe records."""
    ref = os.path.join(work, "reference-" + server)
    os.mkdir(ref)
    seconds = 60
    n, w = 11025 * (seconds + 10), 80 * 2 * math.pi
    data = bytes((int(math.trunc(math.sin(i * w / 11025) * 60)) + 127) & 255 for i in range(n))
    wav = os.path.join(ref, "tone.wav")
    with open(wav, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 38 + n) + b"WAVEfmt " +
                struct.pack("<IHHIIHHH", 18, 1, 1, 11025, 11025, 1, 8, 0) + b"data" +
                struct.pack("<I", n) + data)
    raw = os.path.join(ref, "rec.raw")
    script = ("parec -d nullsink.monitor --raw --format=s16le --rate=44100 --channels=1 "
              "--latency-msec=%d > '%s' & r=$!; sleep 1; paplay --latency-msec=400 '%s' & "
              "p=$!; sleep %d; kill $p $r; wait" % (fragment_ms[server], raw, wav, seconds + 1))
    command = ["bash", "-c", script]
    if server == "PipeWire":
        command = [os.path.join(root, "tools", "with-pipewire")] + command
    subprocess.run(command, capture_output=True, timeout=seconds + 100)
    with open(raw, "rb") as f:
        pcm = f.read()
    s = struct.unpack("<%dh" % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
    start = next((i for i, v in enumerate(s) if abs(v) > 32), len(s)) + 44100
    run = longest = gaps = 0
    for v in s[start:start + (seconds - 1) * 44100]:
        if abs(v) <= 32:
            run += 1
            longest = max(longest, run)
        else:
            gaps += run > 88
            run = 0
    row("audio, " + server, "  reference: the server's own client, silence in %d s, worst" %
        (seconds - 1), "%.2f ms (%d over 2 ms)" % (longest / 44.1, gaps), "", "",
        "paplay of one long tone file, recorded the same way: dropouts of the server and the "
        "recording, not of the player")


def stall(slowed, opens=False):
    """The longest time the window thread is held up at a switch to a tone not cached yet,
    with file syncs as the disk gives them and slowed to 500 ms each (bench/probe/SlowSync),
    there also every open of a tone file when `opens`; beside it, how late its idle event
    loop was woken, which is the system's doing."""
    if not os.environ.get("PULSE_SERVER"):
        problems.append("no sound server: stall figures skipped")
        return
    label = ("fsync and every open of a tone file slowed to 500 ms" if opens else
             "fsync slowed to 500 ms" if slowed else "fsync as it is")
    preload = [os.path.join(build, "bench", "libmirelda_stallprobe.so")]
    if slowed:
        preload.append(os.path.join(build, "bench", "libmirelda_slowsync.so"))
    runs = 1 if quick else 3
    values = {"held_ms": [], "late_ms": [], "queued_ms": []}
    for run in range(runs):
        d = os.path.join(work, "stall-%s-%d" % (
            "opens" if opens else "slowed" if slowed else "plain", run))
        os.mkdir(d)
        prog = os.path.join(d, "mirelda")
        shutil.copy(os.path.join(build, "app", "mirelda"), prog)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=":".join(preload),
                   MIRELDA_SLOW_SYNC_MS="500", MIRELDA_SLOW_OPEN="1" if opens else "0")
        r = subprocess.run([prog], env=env, capture_output=True, text=True, timeout=120)
        for line in r.stderr.splitlines():
            m = re.match(r"stallprobe: (\w+)=(.*)", line)
            if m and m.group(1) in values:
                values[m.group(1)].append(float(m.group(2)))
            elif m:
                problems.append("stall probe: %s" % m.group(2))
        if r.returncode != 0:
            problems.append("mirelda under the stall probe exited with %d" % r.returncode)
    held, late, queued = values["held_ms"], values["late_ms"], values["queued_ms"]
    what = "window thread held at a switch to a new tone, %s" % label
    method = ("preset click to a tone not cached yet, beside PulseAudio: the longest time the "
              "window thread spent outside its wait for events (glib's poll), from the click "
              "through the delayed restart 500 ms later; ten new tones per run, %d run(s)" % runs)
    if not held:
        row("window thread", what, "no data", "≤ 5 ms", "MISSED", method)
        return
    row("window thread", what,
        "%.2f ms worst, %.2f ms median (n=%d)" % (max(held), median(held), len(held)), "≤ 5 ms",
        verdict(max(held) <= 5), method)
    if late:
        worst = late.index(max(late))
        row("window thread", "idle event loop woken late, %s" % label,
            "%.2f ms worst (%.2f ms of it runnable without a processor), %.2f ms median"
            % (late[worst], queued[worst], median(late)), "", "",
            "the same switches: the longest gap between the ticks of a 1 ms timer beyond its "
            "interval, and the share of that gap the thread waited for a processor "
            "(/proc/thread-self/schedstat); the system's scheduling, not the program's work")


root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
if wanted("stall"):
    stall(False)
    stall(True)
    stall(True, opens=True)
for server in ("PulseAudio", "PipeWire") if wanted("audio") else ():
    audio(server)
    reference(server)
if wanted("windows"):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import windows
    windows.measure(root, work, 5 if quick else 11, row, problems, verdict, median)
if wanted("web"):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import web_bytes
    web_bytes.measure(root, row, problems, verdict)
    import web
    web.measure(root, work, 3 if quick else 7, row, problems, verdict, median)
shutil.rmtree(work, ignore_errors=True)

# --- the table ---------------------------------------------------------------------------
w = [max(len(r[i]) for r in rows) for i in range(5)]
print()
print("%-*s  %-*s  %-*s  %-*s  %-*s  %s" % (w[0], "group", w[1], "figure", w[2], "median",
                                           w[3], "budget", w[4], "", "method"))
print("-" * (sum(w) + 10 + 40))
for r in rows:
    print("%-*s  %-*s  %-*s  %-*s  %-*s  %s" % (w[0], r[0], w[1], r[1], w[2], r[2], w[3], r[3],
                                               w[4], r[4], r[5]))
for p in problems:
    print("note:", p)
missed = [r for r in rows if r[4] == "MISSED"]
print("\n%d figure(s) missed their budget." % len(missed) if missed else "\nAll budgets met.")
