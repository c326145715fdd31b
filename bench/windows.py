"""The Windows rows of tools/bench: the Windows build under Wine on a private X server,
beside the private PulseAudio that tools/bench runs everything beside. Start-up to the
first painted frame against a bare Qt window built the same way, CPU while a tone loops,
silence at a switch of tone. Used by bench/measure.py."""
import os, shutil, struct, subprocess, time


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
    env = dict(os.environ, WINEPREFIX=os.path.join(windows, "wine"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display, LANG="de_DE.UTF-8")
    for var in ("WINEPATH", "QT_QPA_PLATFORM", "LC_ALL"):
        env.pop(var, None)
    subprocess.run(["wineserver", "-p"], env=env)  # stays: its start is not the program's
    try:
        startup(app, env, runs, row, problems, verdict, median)
        looping(app, env, work, row, problems, verdict)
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


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def looping(app, env, work, row, problems, verdict):
    """The program itself: a preset and "Ausgabe aktiv" clicked, then presets switched."""
    rate = 44100
    raw = os.path.join(work, "windows", "sink.raw")
    awake = subprocess.Popen(["pacat", "--latency-msec=20", "/dev/zero"])
    rec = subprocess.Popen(["parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                            "--rate=%d" % rate, "--channels=1", "--latency-msec=5"],
                           stdout=open(raw, "wb"))
    program = subprocess.Popen(["wine", os.path.join(app, "mirelda.exe")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        for _ in range(600):
            r = subprocess.run(["xdotool", "search", "--name", "^Mirelda V1.3$"], env=env,
                               capture_output=True, text=True)
            if r.stdout.strip():
                window = r.stdout.split()[0]
                break
            time.sleep(0.1)
        if not window:
            problems.append("Windows: no window \"Mirelda V1.3\" within 60 s")
            return

        def click(x, y):
            subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y),
                            "click", "1"], env=env, check=True)

        presets = {50: (464 + 272 + 25, 40 + 96 + 12), 100: (464 + 272 + 25, 40 + 192 + 12)}
        click(*presets[50])
        time.sleep(0.3)
        click(464 + 30 + 8, 40 + 14 + 8)  # "Ausgabe aktiv"
        time.sleep(3)
        pids = [int(p) for p in subprocess.run(["pgrep", "-f", r"mirelda\.exe"],
                                               capture_output=True, text=True).stdout.split()]
        server = [int(p) for p in subprocess.run(["pgrep", "-x", "wineserver"],
                                                 capture_output=True, text=True).stdout.split()]
        hz = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), sum(cpu_ticks(p) for p in pids)
        s0 = sum(cpu_ticks(p) for p in server)
        time.sleep(10)
        wall = time.monotonic() - t0
        cpu = 100.0 * (sum(cpu_ticks(p) for p in pids) - c0) / hz / wall
        scpu = 100.0 * (sum(cpu_ticks(p) for p in server) - s0) / hz / wall
        row("Windows (Wine)", "CPU while a tone loops", "%.2f %% of a core" % cpu, "≤ 0.3 %",
            verdict(cpu <= 0.3), "utime+stime of the process that runs mirelda.exe (our "
            "threads and Wine's inside it), 10 s at 40 Hz")
        row("Windows (Wine)", "  wineserver meanwhile", "%.2f %% of a core" % scpu, "", "",
            "Wine's own server process, same window")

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
        row("Windows (Wine)", "silence at a switch, worst", "%.2f ms" % (longest * 1000 / rate),
            "≤ 2 ms", verdict(longest * 1000 / rate <= 2),
            "eight preset clicks 50 ↔ 100 km/h while playing; longest run of |sample| ≤ 32 "
            "at nullsink.monitor over the whole stretch")
    finally:
        program.kill()
        subprocess.run(["wine", "taskkill", "/f", "/im", "mirelda.exe"], env=env,
                       capture_output=True)
        rec.kill()
        awake.kill()
