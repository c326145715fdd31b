"""The web rows of tools/bench: the page (tools/build-web's site) served on 127.0.0.1, in
Debian's Chromium, headless, driven through the DevTools protocol (tests/web), beside the
private PulseAudio that tools/bench runs everything beside. Time from navigation to the first
frame with a cold and a warm cache, CPU of the browser's processes while a tone loops against
the same page idle, silence at a switch of tone. Used by bench/measure.py."""
import os
import statistics
import sys
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """utime + stime of the processes, from /proc/<pid>/stat (gone ones count nothing)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return total / CLK_TCK


def cpu_share(browser, seconds):
    """% of one core the browser's processes use over `seconds` of wall time."""
    pids = browser.pids()
    t0, c0 = time.monotonic(), cpu_seconds(pids)
    time.sleep(seconds)
    t1, c1 = time.monotonic(), cpu_seconds(pids)
    return 100 * (c1 - c0) / (t1 - t0)


def measure(root, work, runs, row, problems, verdict, median):
    sys.path.insert(0, os.path.join(root, "tests", "web"))
    import cdp
    import sink
    import webpage as web
    import page_test

    site_dir = os.path.join(root, "build", "web", "release", "site")
    if not os.path.isfile(os.path.join(site_dir, "index.html")):
        problems.append("no web page (tools/build-web): web rows skipped")
        return
    if not cdp.chromium_binary():
        problems.append("no Chromium: web rows skipped")
        return

    group = "web, Chromium headless"
    cold, warm = [], []
    with web.Site(site_dir) as site:
        for _ in range(runs):
            with cdp.Browser() as browser:
                page = page_test.open_page(browser, site.url + "index.html")
                window = page_test.Window(page)
                window.wait_shown()
                cold.append(page.evaluate("window.__mireldaFirstFrame"))
                # Warm: the service worker holds every file and the browser its compiled code.
                cdp.wait_until(lambda: page.evaluate("!!navigator.serviceWorker.controller"),
                               30, 0.1, "the service worker")
                page.navigate(site.url + "index.html")
                window.wait_shown()
                warm.append(page.evaluate("window.__mireldaFirstFrame"))
                page.close()
        method = ("navigation → first draw into the window's canvas (performance.now), "
                  "median of %d; %s" )
        row(group, "first frame, cold cache", "%.0f ms (n=%d)" % (median(cold), len(cold)), "",
            "", method % (len(cold), "a fresh profile"))
        row(group, "first frame, warm cache", "%.0f ms (n=%d)" % (median(warm), len(warm)),
            "≤ 2 s", verdict(median(warm) <= 2000),
            method % (len(warm), "the same profile again, the service worker's files"))

        if not sink.available():
            problems.append("no private sound server: web CPU and switch rows skipped")
            return
        idle, looping, gaps = [], [], []
        with cdp.Browser() as browser, sink.Recorder() as recorder:
            page = page_test.open_page(browser, site.url + "index.html")
            window = page_test.Window(page)
            window.wait_shown()
            recorder.wait_for_data()
            # Past the start's own work: the service worker has stored every file.
            cdp.wait_until(lambda: page.evaluate("!!navigator.serviceWorker.controller"),
                           30, 0.1, "the service worker")
            # Once on and off before measuring: the idle page then stands as it does between
            # the tones (the focus on "Ausgabe aktiv", not in a blinking edit field).
            start = recorder.frames()
            window.click(web.preset_center(50))
            page_test.wait_for_sound(recorder, start, "the tone")
            window.click(web.checkbox_point())
            page_test.wait_for_silence(recorder, "silence")
            time.sleep(3)
            # Interleaved, so that whatever else the machine does falls on both alike.
            for _ in range(3 if runs < 10 else 5):
                idle.append(cpu_share(browser, 10))
                start = recorder.frames()
                window.click(web.preset_center(50))
                page_test.wait_for_sound(recorder, start, "the tone")
                time.sleep(1)
                looping.append(cpu_share(browser, 10))
                window.click(web.checkbox_point())
                page_test.wait_for_silence(recorder, "silence")
                time.sleep(1)
            window.click(web.preset_center(50))
            time.sleep(1)
            # Switches 50 <-> 100 km/h, each given a second; the silence around each.
            for i in range(10):
                before = recorder.frames()
                window.click(web.preset_center(100 if i % 2 == 0 else 50))
                page_test.listen(recorder, 1.0)
                gaps.append(sink.longest_silence(
                    recorder.samples(before, sink.RATE)))
            window.click(web.checkbox_point())
            page.close()
        row(group, "CPU, page idle", "%.2f %% of a core (n=%d)" % (median(idle), len(idle)), "",
            "", "utime+stime of every process of the browser, /proc/<pid>/stat, 10 s windows, "
            "the output off")
        above = median(looping) - median(idle)
        row(group, "CPU while a tone loops, above idle", "%.2f %% of a core (n=%d)" %
            (above, len(looping)), "≤ 1 %", verdict(above <= 1.0),
            "the same, looping %.2f %% against idle %.2f %%, interleaved" %
            (median(looping), median(idle)))
        row(group, "silence at a switch, worst", "%.2f ms (n=%d)" % (max(gaps) * 1000, len(gaps)),
            "≤ 2 ms", verdict(max(gaps) <= 0.002),
            "ten preset clicks 50 ↔ 100 km/h; longest run of |sample| ≤ 32 in the second "
            "after each, nullsink.monitor, median %.2f ms" % (statistics.median(gaps) * 1000))
