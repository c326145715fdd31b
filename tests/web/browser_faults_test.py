#!/usr/bin/env python3
"""The web tone output when the browser does not play along, heard at the private null sink.

    tests/web/browser_faults_test.py SITE_DIR      (beside tools/with-pulse)

The page's AudioContext is wrapped before any script of the page runs, as a browser that
behaves so would leave it:
- it never lets the context run (a phone's browser that took the tap for no gesture): the
  output gives up after the connect limit, with one message, and shows itself off;
- its audio clock stands still while the context claims to run (an audio device gone without a
  word): after the stall limit the same, and the tone stops.
And a browser that keeps no storage for the page (a private window of some browsers): the tones
are kept in memory for the visit, the log says so, and the tone plays.
Exit 0 when all hold, 1 when one fails, 77 when Chromium or the sound server is missing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_test  # noqa: E402
import sink  # noqa: E402
import webpage as web  # noqa: E402

# The browser's side of each case. `window.__mireldaFault` picks it; the context is real, so
# that what the page does with it is what it does with any.
WRAPPER = """
(() => {
  const Real = window.AudioContext;
  if (!Real) return;
  window.AudioContext = function (...args) {
    const context = new Real(...args);
    if (window.__mireldaFault === "refused") {
      // Held suspended, and says nothing about it.
      context.suspend();
      Object.defineProperty(context, "state", { get: () => "suspended" });
      Object.defineProperty(context, "onstatechange", { set() {}, get: () => null });
      context.resume = () => new Promise(() => {});
    } else if (window.__mireldaFault === "frozen clock") {
      let frozen = null;
      Object.defineProperty(context, "currentTime", {
        get: () => {
          const now = Object.getOwnPropertyDescriptor(Real.prototype.__proto__, "currentTime")
                          .get.call(context);
          if (window.__mireldaFreeze && frozen === null) frozen = now;
          return frozen === null ? now : frozen;
        },
      });
    }
    return context;
  };
  window.AudioContext.prototype = Real.prototype;
})();
"""

# Generous: the output's limits are two seconds each (signal::StreamWatch).
MESSAGE_WAIT_S = 15


def run_case(site, fault, recorder):
    with cdp.Browser() as browser:
        page = page_test.open_page(browser, site.url + "index.html",
                                   f"window.__mireldaFault = {fault!r};" + WRAPPER)
        window = page_test.Window(page)
        window.wait_shown()
        shown = page_test.windows_shown(page)
        start = recorder.frames()
        window.click(web.preset_center(50))
        if fault == "refused":
            time.sleep(0.5)
            page_test.check(f"{fault}: nothing sounds",
                            sink.is_silent(recorder.samples(start)))
        else:
            page_test.wait_for_sound(recorder, start, "the tone")
            page.evaluate("window.__mireldaFreeze = true")
        cdp.wait_until(lambda: page_test.windows_shown(page) > shown, MESSAGE_WAIT_S, 0.1,
                       f"the message ({fault})")
        waited = (recorder.frames() - start) / sink.RATE
        print(f"      {fault}: the message came {waited:.1f} s after the click")
        if fault != "refused":
            page_test.check(f"{fault}: the tone stops",
                            page_test.wait_for_silence(recorder, "silence"))
        time.sleep(0.5)  # a second message would come from the next turns of the event loop
        page_test.check(f"{fault}: one message",
                        page_test.windows_shown(page) == shown + 1,
                        f"{page_test.windows_shown(page) - shown} messages")
        led = web.pixel(web.screenshot(page), *web.to_page(window.rect, web.LED_CENTRE))
        page_test.check(f"{fault}: the output is shown off", led[0] > 150 and led[1] < 100,
                        f"LED {led}")
        page.close()


NO_STORAGE = """
(() => {
  const refuse = () => { throw new DOMException("no storage in this window", "SecurityError"); };
  Object.defineProperty(window, "indexedDB", { get: () => ({ open: refuse }) });
})();
"""


def no_storage_case(site, recorder):
    with cdp.Browser() as browser:
        page = page_test.open_page(browser, site.url + "index.html", NO_STORAGE)
        window = page_test.Window(page)
        window.wait_shown()
        shown = page_test.windows_shown(page)
        start = recorder.frames()
        window.click(web.preset_center(50))
        page_test.wait_for_sound(recorder, start, "the tone without storage")
        page_test.listen(recorder, 0.2)
        page_test.check_tone("no storage: the tone plays", page_test.listen(recorder, 1.0), 50)
        logged = [" ".join(str(a.get("value", "")) for a in e["params"]["args"])
                  for e in page.events if e.get("method") == "Runtime.consoleAPICalled"]
        said = [line for line in logged if "in memory for this visit only" in line]
        page_test.check("no storage: the log says the tones are kept in memory", len(said) == 1,
                        said[0].strip() if said else f"{len(logged)} lines logged")
        page_test.check("no storage: no message", page_test.windows_shown(page) == shown)
        window.click(web.checkbox_point())
        page_test.wait_for_silence(recorder, "silence")
        page.close()


def main():
    if (code := page_test.unready("browser_faults_test", __doc__.strip().splitlines()[2])):
        return code
    with web.Site(sys.argv[1]) as site, sink.Recorder() as recorder:
        recorder.wait_for_data()
        for fault in ("refused", "frozen clock"):
            try:
                run_case(site, fault, recorder)
            except TimeoutError as e:
                page_test.check(f"{fault}: the output gives up in time", False, str(e))
        try:
            no_storage_case(site, recorder)
        except TimeoutError as e:
            page_test.check("no storage: the tone plays", False, str(e))
    failures = page_test.failures
    print(f"browser_faults_test: {'all passed' if not failures else f'{len(failures)} failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
