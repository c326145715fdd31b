#!/usr/bin/env python3
"""The web tone output's scheduling, rendered offline in headless Chromium (scheduling.html).

Needs neither a sound server nor the web build: the page loads platform/WebAudio.js itself.
Exit 0 when every case holds, 1 when one fails, 77 when Chromium is missing (skipped).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402


def main():
    if not cdp.chromium_binary():
        print("scheduling_test: SKIP: chromium is not installed")
        return 77
    page_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scheduling.html")
    with cdp.Browser(["--allow-file-access-from-files"]) as browser:
        page = browser.page()
        page.navigate("file://" + page_path)
        failures = page.evaluate("runScheduling()", await_promise=True)
        page.close()
    for failure in failures:
        print("FAIL:", failure)
    print(f"scheduling_test: {'passed' if not failures else f'{len(failures)} failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
