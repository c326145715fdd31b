#!/usr/bin/env python3
"""The web edition in Debian's Chromium, headless, heard at the private null sink.

    tests/web/page_test.py SITE_DIR      (SITE_DIR holds index.html; run beside tools/with-pulse)

Clicks are trusted input from the DevTools protocol, as from a user's hand; no autoplay flag is
given, so the sound starts only as it would for a real click. Checked: the window is drawn
into #screen; a preset's click is heard at its frequency; a switch between presets leaves no
gap; "Ausgabe aktiv" switched off silences it; the volume slider at half halves the amplitude;
the tone lands in the browser's storage; with the server cut off, a reload shows the window
and plays again (the service worker). Exit 0 when all hold, 1 when one fails, 77 when
Chromium or the sound server is missing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import sink  # noqa: E402
import webpage as web  # noqa: E402

# The speed panel's tones: 0.8 Hz per km/h on the factory tyre.
HZ_PER_KMH = 0.8
FREQUENCY_TOLERANCE = 0.002  # relative; the recorded clock is the sink's own
GAP_BUDGET_S = 0.002
# Generous waits for what the browser and the server do in their own time; never a judgement.
SOUND_WAIT_S = 10
FRAME_WAIT_S = 60

failures = []


def check(name, ok, detail=""):
    print(f"{'PASS' if ok else 'FAIL'}: {name}" + (f" ({detail})" if detail else ""))
    if not ok:
        failures.append(name)
    return ok


class Window:
    """The program's window in a page: clicks at its own coordinates."""

    def __init__(self, page):
        self.page = page
        self.rect = None

    def wait_shown(self):
        cdp.wait_until(lambda: self.page.evaluate("window.__mireldaFirstFrame") is not None,
                       FRAME_WAIT_S, 0.05, "the first frame")
        self.rect = cdp.wait_until(lambda: web.screen_rect(self.page), 10, what="#screen")
        return self.rect

    def click(self, point):
        self.page.click(*web.to_page(self.rect, point))


def windows_shown(page):
    """How many of the program's windows stand in the page (the main window, message boxes)."""
    return page.evaluate(
        "(() => { const c = document.querySelector('#qt-shadow-container');"
        " const root = c && c.shadowRoot; if (!root) return 0;"
        " return Array.from(root.querySelectorAll('.qt-window'))"
        "   .filter((w) => w.getBoundingClientRect().width > 0).length; })()")


def close_message(page, window):
    """Closes the message box in front with the keyboard, as a user may."""
    for kind in ("keyDown", "keyUp"):
        page.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                  windowsVirtualKeyCode=13, text="\r" if kind == "keyDown" else "")


def open_page(browser, url, before=""):
    """The page at `url`, with the first-frame hook and `before` run ahead of its scripts."""
    page = browser.page()
    page.call("Page.enable")
    page.call("Runtime.enable")
    page.call("Page.addScriptToEvaluateOnNewDocument", source=before + web.FIRST_FRAME_HOOK)
    page.navigate(url)
    return page


def listen(recorder, seconds):
    """The next `seconds` of the line-out."""
    start = recorder.frames()
    cdp.wait_until(lambda: recorder.frames() >= start + int(seconds * sink.RATE),
                   seconds + SOUND_WAIT_S, what="the recording")
    return recorder.samples(start, int(seconds * sink.RATE))


def wait_for_sound(recorder, since, what):
    """The frame where the line-out first sounds after `since`."""
    def sounding():
        s = recorder.samples(since)
        i = sink.sounding_from(s)
        return None if i is None else since + i
    return cdp.wait_until(sounding, SOUND_WAIT_S, what=what)


def frequency_of(samples):
    return sink.fit_frequency(sink.rising_crossings(samples))


def check_tone(name, samples, speed):
    expected = speed * HZ_PER_KMH
    f = frequency_of(samples)
    return check(name, abs(f - expected) <= expected * FREQUENCY_TOLERANCE,
                 f"{f:.4f} Hz, expected {expected:g} Hz")


def wait_for_silence(recorder, what):
    """Waits until a stretch of 100 ms is silent; then 300 ms more must stay so."""
    def quiet():
        s = recorder.samples(max(recorder.frames() - sink.RATE // 10, 0))
        return len(s) >= sink.RATE // 10 and sink.is_silent(s)
    cdp.wait_until(quiet, SOUND_WAIT_S, what=what)
    return sink.is_silent(listen(recorder, 0.3))


def first_visit(browser, window, recorder, site):
    page = window.page
    window.wait_shown()
    x, y, w, h = window.rect
    check("the page's title", page.evaluate("document.title") == "Mirelda V1.3",
          repr(page.evaluate("document.title")))
    shot = web.screenshot(page)
    colours = {web.pixel(shot, x + w * i / 16, y + h * j / 16) for i in range(1, 16)
               for j in range(1, 16)}
    check("the window is drawn into #screen", len(colours) >= 4, f"{len(colours)} colours")
    check("the window keeps 809:490", abs(w / h - web.WINDOW_WIDTH / web.WINDOW_HEIGHT) < 0.01,
          f"{w:.1f} x {h:.1f}")

    recorder.wait_for_data()
    # Nothing sounds before the user's first click.
    check("silent before a click", sink.is_silent(listen(recorder, 0.3)))

    start = recorder.frames()
    window.click(web.preset_center(50))
    began = wait_for_sound(recorder, start, "the 50 km/h tone")
    print(f"      the click sounded after {(began - start) / sink.RATE * 1000:.0f} ms "
          "(recording latency included)")
    listen(recorder, 0.2)  # past the start
    half = listen(recorder, 1.0)
    check_tone("a preset click is heard at its frequency", half, 50)

    # A switch: 50 -> 100 km/h, the recording spanning it; the new tone alone after that.
    before = recorder.frames()
    window.click(web.preset_center(100))
    after = listen(recorder, 1.0)
    steady = listen(recorder, 0.5)
    span = recorder.samples(before - sink.RATE // 5, sink.RATE // 5 + len(after))
    gap = sink.longest_quiet_run(span)
    check("a switch between presets leaves no gap", gap <= GAP_BUDGET_S,
          f"longest quiet run {gap * 1000:.2f} ms")
    check_tone("the new preset's frequency", steady, 100)
    # The new tone is the steeper one: no step at the join beyond its own slope.
    slope, step = sink.largest_step(steady), sink.largest_step(span)
    check("a switch between presets leaves no step", step <= 1.2 * slope,
          f"largest step {step} at the switch, {slope} in the new tone")

    # The volume: the slider starts at half (128 of 255); at its right end the amplitude doubles.
    a_half = sink.amplitude(steady)
    window.click(web.volume_point(1.0))
    listen(recorder, 0.2)
    a_full = sink.amplitude(listen(recorder, 0.5))
    window.click(web.volume_point(0.5))
    listen(recorder, 0.2)
    a_back = sink.amplitude(listen(recorder, 0.5))
    ratio = a_back / a_full if a_full else 0
    check("the volume slider at half halves the amplitude", abs(ratio - 0.5) <= 0.02,
          f"full {a_full:.0f}, half {a_back:.0f} (at start {a_half:.0f}), ratio {ratio:.3f}")

    window.click(web.checkbox_point())
    check("'Ausgabe aktiv' off silences it", wait_for_silence(recorder, "silence after the switch-off"))

    # The browser suspends the audio context (as for a call, or the ringer switch), then ends
    # it: the output goes off, with one message.
    start = recorder.frames()
    window.click(web.preset_center(50))
    wait_for_sound(recorder, start, "the tone before the suspension")
    shown = windows_shown(page)
    page.evaluate("MireldaAudio.contexts().forEach((c) => c.suspend())")
    check("a context the browser suspends silences the output",
          wait_for_silence(recorder, "silence after the suspension"))
    cdp.wait_until(lambda: windows_shown(page) > shown, 10, 0.05, "the message")
    page.evaluate("MireldaAudio.contexts().forEach((c) => c.close())")
    time.sleep(0.5)  # a second message would come from the next turns of the event loop
    check("... and says so once", windows_shown(page) == shown + 1,
          f"{windows_shown(page) - shown} messages")
    led = web.pixel(web.screenshot(page), *web.to_page(window.rect, web.LED_CENTRE))
    check("... and the output is shown off", led[0] > 150 and led[1] < 100, f"LED {led}")
    close_message(page, window)

    stored = page.evaluate(
        "new Promise((done) => { const r = indexedDB.open('mirelda');"
        " r.onsuccess = () => { const tx = r.result.transaction('tones');"
        " const k = tx.objectStore('tones').getAllKeys();"
        " k.onsuccess = () => done(k.result.map(String)); k.onerror = () => done(null); };"
        " r.onerror = () => done(null); })",
        await_promise=True)
    check("the tones are kept in the browser's storage",
          bool(stored) and any(k.endswith("/40.wav") for k in stored) and
          any(k.endswith("/80.wav") for k in stored), repr(stored))
    # The service worker has taken the page by now, or will: wait until it controls it.
    cdp.wait_until(lambda: page.evaluate("!!navigator.serviceWorker.controller"), 30, 0.1,
                   "the service worker to control the page")


def offline_visit(window, recorder, site):
    page = window.page
    site.stop()  # the network is gone
    page.evaluate("window.__mireldaFirstFrame = undefined")
    page.call("Page.reload", ignoreCache=False)
    page.wait_event("Page.loadEventFired", FRAME_WAIT_S)
    window.wait_shown()
    check("with no network a reload shows the window", window.rect is not None)
    start = recorder.frames()
    window.click(web.preset_center(50))
    wait_for_sound(recorder, start, "the tone after the offline reload")
    listen(recorder, 0.2)
    check_tone("with no network the page plays", listen(recorder, 1.0), 50)
    window.click(web.checkbox_point())
    wait_for_silence(recorder, "silence at the end")


def unready(name, usage):
    """Why a sound test of the page cannot run, as its exit code (2 misused, 77 skipped); None
    when it can: a site folder given, Chromium installed, a private sound server around."""
    if len(sys.argv) != 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        print(usage, file=sys.stderr)
        return 2
    if not cdp.chromium_binary():
        print(f"{name}: SKIP: chromium is not installed")
        return 77
    if not sink.available():
        print(f"{name}: SKIP: no private sound server (run it through tools/with-pulse)")
        return 77
    return None


def main():
    if (code := unready("page_test", __doc__.strip().splitlines()[2])) is not None:
        return code
    with web.Site(sys.argv[1]) as site, cdp.Browser() as browser, sink.Recorder() as recorder:
        page = open_page(browser, site.url + "index.html")
        window = Window(page)
        first_visit(browser, window, recorder, site)
        offline_visit(window, recorder, site)
        page.close()
    print(f"page_test: {'all passed' if not failures else f'{len(failures)} failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
