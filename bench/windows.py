"""The Windows rows of tools/bench: the Windows build under Wine on a private X server,
beside the private PulseAudio that tools/bench runs everything beside. Start-up to the
first painted frame against a bare Qt window built the same way, CPU while a tone loops,
silence at a switch of tone. Used by bench/measure.py."""
import os, re, shutil, struct, subprocess, time


def tools_env(root):
    """tools/windows.env as a dict: NAME=value lines, ${NAME} of a line above expanded."""
    values = {}
    with open(os.path.join(root, "tools", "windows.env")) as f:
        for line in f:
            m = re.match(r"^([a-z_]+)=(.*)$", line.strip())
            if m:
                values[m.group(1)] = re.sub(r"\$\{([a-z_]+)\}", lambda v: values[v.group(1)],
                                            m.group(2))
    return values


def build_version(release):
    """The program's version as the Windows build has it (PROJECT_VERSION)."""
    with open(os.path.join(release, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.strip().split("=", 1)[1]
    return None


def measure(root, work, runs, row, problems, verdict, median):
    windows = os.path.join(root, "build", "windows")
    stage = os.path.join(windows, "package", "Mirelda")
    release = os.path.join(windows, "release")
    if not os.path.exists(os.path.join(stage, "mirelda.exe")):
        problems.append("no Windows package (tools/package-windows): Windows rows skipped")
        return
    # The program folder as installed, with the bare window beside the program so that both
    # load the same DLLs from the same place, and the probe where Qt finds generic plugins
    # (qt.conf names the folder as the plugins' place).
    app = os.path.join(work, "windows", "Mirelda")
    shutil.copytree(stage, app)
    shutil.copy(os.path.join(release, "bench", "windows", "mirelda_baseline.exe"), app)
    os.makedirs(os.path.join(app, "generic"))
    shutil.copy(os.path.join(release, "bench", "windows", "mirelda_startprobe.dll"),
                os.path.join(app, "generic"))

    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    wine = tools_env(root)
    env = dict(os.environ, WINEPREFIX=os.path.join(root, wine["mirelda_wine_prefix"]),
               WINEDEBUG=wine["mirelda_wine_debug"],
               WINEDLLOVERRIDES=wine["mirelda_wine_dll_overrides"], DISPLAY=display,
               LANG="de_DE.UTF-8")
    for var in ("WINEPATH", "QT_QPA_PLATFORM", "LC_ALL"):
        env.pop(var, None)
    subprocess.run(["wineserver", "-p"], env=env)  # stays: its start is not the program's
    # Nor is the start of the prefix's services, which would also keep the pipes of the first
    # program they were started for (and its probe's output) open after it ends.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        startup(app, env, runs, row, problems, verdict, median)
        idle = process_cpu(app, env, "mirelda_baseline.exe")
        if idle is None:
            problems.append("Windows: the bare window did not come up; CPU rows skipped")
        # Wine's audio driver keeps 30 ms (three of its periods) at the sound server and feeds
        # it from threads inside the program's process, which compete with the program's own
        # painting; Windows mixes in a service of its own. So the budgets are judged with the
        # driver's stream at 100 ms at the server (the output's own buffer), and Wine's default
        # is shown beside them.
        title = "Mirelda V%s" % build_version(release)
        default = looping(app, env, work, problems, "default", title)
        padded = looping(app, dict(env, PULSE_LATENCY_MSEC="100"), work, problems, "padded",
                         title)
        report(default, padded, idle, row, verdict)
    finally:
        subprocess.run(["wineserver", "--kill"], env=env)
        xvfb.kill()
        xvfb.wait()


def startup(app, env, runs, row, problems, verdict, median):
    # Wine hands no QT_* variable on: the plugin is asked for on the command line.
    probe_env = dict(env, MIRELDA_PROBE_SETTLE_MS="300")
    times = {"mirelda.exe": [], "mirelda_baseline.exe": []}
    for i in range(runs):
        order = list(times) if i % 2 == 0 else list(reversed(times))
        for program in order:
            t0 = time.time_ns()
            r = subprocess.run(["wine", os.path.join(app, program), "-plugin", "startprobe"],
                               env=probe_env, capture_output=True, text=True, timeout=60)
            for line in r.stderr.splitlines():
                if line.startswith("startprobe:"):
                    d = dict(kv.split("=", 1) for kv in line.split(" title=")[0].split()[1:])
                    times[program].append((int(d["painted_ns"]) - t0) / 1e6)
                    break
            else:
                problems.append("Windows %s: no probe output (exit %d): %s" % (
                    program, r.returncode, r.stderr.strip()[-300:]))
    m, b = median(times["mirelda.exe"]), median(times["mirelda_baseline.exe"])
    method = ("wine started by the launcher (wall clock) → first frame painted, stamped by "
              "bench/probe/StartProbe.cpp loaded as a generic plugin (-plugin) into both; wineserver "
              "kept running; median of %d runs, interleaved" % runs)
    row("Windows (Wine)", "mirelda.exe to first frame", "%.1f ms" % m, "", "", method)
    row("Windows (Wine)", "bare window to first frame", "%.1f ms" % b, "", "",
        "bench/baseline built for Windows the same way")
    row("Windows (Wine)", "ratio mirelda / bare window", "%.2f" % (m / b), "≤ 1.2",
        verdict(m / b <= 1.2), "")


BASELINE_WINDOW = "^Mirelda baseline$"
# Clock ticks of 10 ms: over 20 s, 0.05 % of a core.
CPU_SECONDS = 20


def cpu_ticks(path):
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def thread_ticks(pattern):
    """Clock ticks per thread of every process whose command line matches, keyed by
    (kind, tid): kind "window" for the process's first thread, "audio" for Wine's audio
    driver's threads, "other" for the rest; wineserver's under "server"."""
    ticks = {}
    found = subprocess.run(["pgrep", "-f", pattern], capture_output=True, text=True).stdout
    server = subprocess.run(["pgrep", "^wineserver"], capture_output=True, text=True).stdout
    for kind, pids in (("program", found), ("server", server)):
        for pid in map(int, pids.split()):
            try:
                tids = os.listdir("/proc/%d/task" % pid)
            except FileNotFoundError:
                continue
            for tid in map(int, tids):
                try:
                    with open("/proc/%d/task/%d/comm" % (pid, tid)) as f:
                        comm = f.read().strip()
                    t = cpu_ticks("/proc/%d/task/%d/stat" % (pid, tid))
                except (FileNotFoundError, ProcessLookupError):
                    continue
                if kind == "server":
                    which = "server"
                elif tid == pid:
                    which = "window"
                elif comm.startswith("winepulse"):
                    which = "audio"
                else:
                    which = "other"
                ticks[(which, tid)] = t
    return ticks


def cpu_split(pattern, seconds):
    """Per cent of a core by kind of thread (see thread_ticks) over `seconds`."""
    a = thread_ticks(pattern)
    t0 = time.monotonic()
    time.sleep(seconds)
    b = thread_ticks(pattern)
    wall = time.monotonic() - t0
    hz = os.sysconf("SC_CLK_TCK")
    out = {"window": 0.0, "audio": 0.0, "other": 0.0, "server": 0.0}
    for key, t in b.items():
        out[key[0]] += 100.0 * (t - a.get(key, 0)) / hz / wall
    return out


def find_window(env, title, seconds=60):
    for _ in range(seconds * 10):
        r = subprocess.run(["xdotool", "search", "--name", title], env=env,
                           capture_output=True, text=True)
        if r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.1)
    return None


def process_cpu(app, env, program):
    """The bare window's CPU while it idles, 10 s after it came up: what Qt and Wine cost a
    window that does nothing."""
    proc = subprocess.Popen(["wine", os.path.join(app, program)], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not find_window(env, BASELINE_WINDOW):
            return None
        time.sleep(2)
        return cpu_split(re.escape(program), CPU_SECONDS)
    finally:
        proc.kill()
        subprocess.run(["wine", "taskkill", "/f", "/im", program], env=env, capture_output=True)


def loud(raw, seconds):
    """Whether the last `seconds` of the recording hold a tone."""
    rate = 44100
    size = os.path.getsize(raw) // 2
    n = min(size, int(seconds * rate))
    with open(raw, "rb") as f:
        f.seek((size - n) * 2)
        samples = struct.unpack("<%dh" % n, f.read(n * 2))
    return n > 0 and max(abs(s) for s in samples) > 1000


def looping(app, env, work, problems, name, title):
    """The program itself: a preset clicked (which switches the output on), CPU while its tone
    loops, then presets switched; the null sink recorded throughout. None when it could not
    be driven."""
    rate = 44100
    raw = os.path.join(work, "windows", "sink-%s.raw" % name)
    awake = subprocess.Popen(["pacat", "--latency-msec=20", "/dev/zero"])
    rec = subprocess.Popen(["parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                            "--rate=%d" % rate, "--channels=1", "--latency-msec=5"],
                           stdout=open(raw, "wb"))
    program = subprocess.Popen(["wine", os.path.join(app, "mirelda.exe")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(env, "^%s$" % re.escape(title))
        if not window:
            problems.append("Windows: no window \"%s\" within 60 s" % title)
            return None

        def click(x, y):
            subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y),
                            "click", "1"], env=env, check=True)

        presets = {50: (464 + 272 + 25, 40 + 96 + 12), 100: (464 + 272 + 25, 40 + 192 + 12)}
        # A preset switches "Ausgabe aktiv" on. A click before the window takes input is lost:
        # clicked again until the tone is heard.
        for _ in range(10):
            click(*presets[50])
            time.sleep(1.5)
            if loud(raw, 0.5):
                break
        else:
            problems.append("Windows: no tone at the null sink after a preset click (%s)" % name)
            return None
        time.sleep(1.5)
        cpu = cpu_split(r"mirelda\.exe", CPU_SECONDS)

        # Switches back and forth, each heard for 1.5 s.
        start = os.path.getsize(raw) // 2
        for i in range(8):
            click(*presets[100 if i % 2 == 0 else 50])
            time.sleep(1.5)
        end = os.path.getsize(raw) // 2
        with open(raw, "rb") as f:
            f.seek(start * 2)
            samples = struct.unpack("<%dh" % (end - start), f.read((end - start) * 2))
        longest = run = 0
        for s in samples:
            run = run + 1 if abs(s) <= 32 else 0
            longest = max(longest, run)
        return {"cpu": cpu, "gap_ms": longest * 1000 / rate}
    finally:
        program.kill()
        subprocess.run(["wine", "taskkill", "/f", "/im", "mirelda.exe"], env=env,
                       capture_output=True)
        rec.kill()
        awake.kill()


def report(default, padded, idle, row, verdict):
    group = "Windows (Wine)"
    gap = ("eight preset clicks 50 ↔ 100 km/h while playing; longest run of |sample| ≤ 32 "
           "at nullsink.monitor over the whole stretch")
    if padded:
        c = padded["cpu"]
        own = c["window"] + c["other"]
        if idle:
            bare = sum(idle[k] for k in ("window", "other", "audio"))
            above = own - bare
            row(group, "CPU while a tone loops, above the bare window", "%.2f %% of a core" %
                above, "≤ 0.3 %", verdict(above <= 0.3), "utime+stime of the program's own "
                "threads (window, tone output, tone writer, Qt's) over %d s at 40 Hz, less the "
                "bare window's whole process idling as long (%.2f %%)" % (CPU_SECONDS, bare))
        row(group, "  the program's own threads", "%.2f %% of a core" % own, "", "",
            "window thread %.2f %%, the others %.2f %%" % (c["window"], c["other"]))
        row(group, "  Wine's audio driver in the process", "%.2f %% of a core" % c["audio"], "",
            "", "its winepulse threads: what the audio service does on Windows, outside the "
            "program")
        row(group, "  wineserver meanwhile", "%.2f %% of a core" % c["server"], "", "",
            "Wine's own server process, same window")
        row(group, "silence at a switch, worst", "%.2f ms" % padded["gap_ms"], "≤ 2 ms",
            verdict(padded["gap_ms"] <= 2), gap + "; Wine's driver at 100 ms at the server "
            "(PULSE_LATENCY_MSEC=100)")
    if default:
        c = default["cpu"]
        row(group, "  with Wine's default 30 ms at the server", "%.2f ms" % default["gap_ms"],
            "", "", "the same, Wine's audio driver as it comes: its underruns when the "
            "process is busy (CPU: own threads %.2f %%, Wine's audio %.2f %%)" % (
                c["window"] + c["other"], c["audio"]))
