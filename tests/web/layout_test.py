#!/usr/bin/env python3
"""The web edition's page: the window fills #screen at every viewport, clicks land where they
show, the language follows the browser's, and the instructions' link opens a new tab.

    tests/web/layout_test.py SITE_DIR      (SITE_DIR holds index.html; run beside tools/with-pulse)

For each viewport (a desktop's, a phone's in landscape and upright, a square): #screen is as
large as the viewport allows at 809:490 in whole pixels and centred; the program's window lies
exactly over it, with no title bar, drawn (not blank); a trusted click on the 240 km/h preset
lights the output's LED, one on "Ausgabe aktiv" puts it out (each click went where it is shown at that
scale), as does one on the 240 km/h preset in the far corner. The viewports follow one another in one page, as a phone turned or a window resized. A
page with German as the browser's language shows other texts than one with English, and the
page's own language follows. The instructions window's link opens the maker's page in a new
tab (no network is used: every name but this machine's resolves to nothing).
Exit 0 when all hold, 1 when one fails, 77 when Chromium is missing.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import webpage as web  # noqa: E402

VIEWPORTS = [(1280, 800), (844, 390), (390, 844), (1000, 1000), (809, 490)]
LED_CENTRE = (464 + 6 + 8.5, 40 + 14 + 8.5)  # JvLED1 in the speed panel
TITLE = (8, 8, 205, 25)  # Label1, the window's title text
HELP = (738 + 30, 17 + 8)  # Label11, "Anleitung", opens the instructions window
MAKER = "wendholm-elektronik.de"
WAIT_S = 60  # generous, for the browser's own time; never a judgement

failures = []


def check(name, ok, detail=""):
    print(f"{'PASS' if ok else 'FAIL'}: {name}" + (f" ({detail})" if detail else ""))
    if not ok:
        failures.append(name)
    return ok


def expected_screen(width, height):
    """#screen as page.js sizes it: whole pixels, 809:490, centred."""
    w = max(1, int(min(width, height * web.WINDOW_WIDTH / web.WINDOW_HEIGHT)))
    h = max(1, round(w * web.WINDOW_HEIGHT / web.WINDOW_WIDTH))
    return (width - w) / 2, (height - h) / 2, w, h


def main_window_rect(page):
    """The program's main window on the page, and the height its title bar takes."""
    return page.evaluate(
        "(() => { const c = document.querySelector('#qt-shadow-container');"
        " const root = c && c.shadowRoot; if (!root) return null;"
        " const w = Array.from(root.querySelectorAll('.qt-window'))"
        "   .find((e) => e.getBoundingClientRect().width > 0); if (!w) return null;"
        " const r = w.getBoundingClientRect(); const t = w.querySelector('.title-bar');"
        " const title = t ? t.getBoundingClientRect().height : 0;"
        " return [r.x, r.y, r.width, r.height, title]; })()")


def windows(page):
    return page.evaluate(
        "(() => { const c = document.querySelector('#qt-shadow-container');"
        " const root = c && c.shadowRoot; if (!root) return [];"
        " return Array.from(root.querySelectorAll('.qt-window')).map((w) => {"
        "   const r = w.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })"
        "   .filter((r) => r[2] > 0); })()")


def is_lime(rgb):
    r, g, b = rgb
    return g > 180 and r < 120 and b < 120


def is_red(rgb):
    r, g, b = rgb
    return r > 180 and g < 90 and b < 90


def led(page, rect):
    return web.pixel(web.screenshot(page), *web.to_page(rect, LED_CENTRE))


def set_viewport(page, width, height):
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
              deviceScaleFactor=1, mobile=False)


def open_page(browser, url, width, height):
    page = browser.page()
    page.call("Page.enable")
    set_viewport(page, width, height)
    page.call("Page.addScriptToEvaluateOnNewDocument", source=web.FIRST_FRAME_HOOK)
    page.navigate(url)
    cdp.wait_until(lambda: page.evaluate("window.__mireldaFirstFrame") is not None, WAIT_S,
                   0.05, "the first frame")
    return page


def check_viewport(page, width, height):
    set_viewport(page, width, height)
    want = expected_screen(width, height)
    where = f"{width}x{height}"
    rect = cdp.wait_until(lambda: (lambda r: r if r and abs(r[2] - want[2]) < 0.5 else None)(
        web.screen_rect(page)), 10, what=f"#screen resized for {where}")
    check(f"{where}: #screen {want[2]}x{want[3]} centred",
          all(abs(a - b) <= 0.5 for a, b in zip(rect, want)), f"{rect}")

    def window_over_screen():
        w = main_window_rect(page)
        return w if w and all(abs(a - b) <= 1 for a, b in zip(w[:4], rect)) else None
    try:
        shown = cdp.wait_until(window_over_screen, 10, what="the window over #screen")
        check(f"{where}: the window fills #screen exactly, no title bar", shown[4] == 0, f"{shown}")
    except TimeoutError:
        check(f"{where}: the window fills #screen exactly", False, f"{main_window_rect(page)}")

    shot = web.screenshot(page)
    x0, y0, w, h = rect
    colours = {web.pixel(shot, x0 + w * i / 16, y0 + h * j / 16)
               for i in range(1, 16) for j in range(1, 16)}
    check(f"{where}: drawn (not blank)", len(colours) > 8, f"{len(colours)} colours")

    check(f"{where}: LED off before the click", is_red(led(page, rect)), f"{led(page, rect)}")
    # The preset in the window's far corner, where a wrong scale would miss the most.
    page.click(*web.to_page(rect, web.preset_center(240)))
    try:
        cdp.wait_until(lambda: is_lime(led(page, rect)), 10, 0.1, "the LED lit")
        check(f"{where}: a click on the 240 km/h preset lands on it (output on)", True)
    except TimeoutError:
        check(f"{where}: a click on the 240 km/h preset lands on it", False, f"{led(page, rect)}")
    page.click(*web.to_page(rect, web.checkbox_point()))
    try:
        cdp.wait_until(lambda: is_red(led(page, rect)), 10, 0.1, "the LED out")
        check(f"{where}: a click on \"Ausgabe aktiv\" lands on it (output off)", True)
    except TimeoutError:
        check(f"{where}: a click on \"Ausgabe aktiv\" lands on it", False, f"{led(page, rect)}")


def title_pixels(page):
    rect = web.screen_rect(page)
    shot = web.screenshot(page)
    x, y, w, h = TITLE
    return [web.pixel(shot, *web.to_page(rect, (x + i, y + j)))
            for i in range(0, w, 2) for j in range(0, h, 2)]


def check_languages(site):
    seen = {}
    for language in ("de-DE", "en-US"):
        with cdp.Browser([f"--lang={language}", f"--accept-lang={language}"]) as browser:
            page = open_page(browser, site.url, 1280, 800)
            page_language = page.evaluate("document.documentElement.lang")
            check(f"{language}: the page's language", page_language == language[:2],
                  f"{page_language}, navigator {page.evaluate('navigator.languages')}")
            seen[language] = title_pixels(page)
            page.close()
    check("German and English browsers see different texts", seen["de-DE"] != seen["en-US"])


def check_link(site):
    # Every name but this machine's resolves to nothing: the new tab opens, nothing is fetched.
    with cdp.Browser(["--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"]) as browser:
        page = open_page(browser, site.url, 1280, 800)
        rect = web.screen_rect(page)
        before = len(windows(page))
        page.click(*web.to_page(rect, HELP))
        try:
            cdp.wait_until(lambda: len(windows(page)) > before, 10, 0.1, "the instructions")
        except TimeoutError:
            check("the instructions window opens", False, f"{windows(page)}")
            return
        check("the instructions window opens", True)
        dialog = [w for w in windows(page) if w[2] < rect[2] - 1][0]
        # The link is the only bright blue in the window.
        shot = web.screenshot(page)
        blue = [(x, y) for y in range(int(dialog[1]), int(dialog[1] + dialog[3]), 2)
                for x in range(int(dialog[0]), int(dialog[0] + dialog[2]), 2)
                if (lambda p: p[2] > 200 and p[0] < 80 and p[1] < 80)(web.pixel(shot, x, y))]
        if not check("the link is shown in blue", len(blue) > 4, f"{len(blue)} pixels"):
            return
        xs, ys = [p[0] for p in blue], [p[1] for p in blue]
        page.click((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)

        def maker_tab():
            return [t for t in browser.targets()
                    if t.get("type") == "page" and MAKER in t.get("url", "")]
        try:
            tabs = cdp.wait_until(maker_tab, 10, 0.1, "a tab with the maker's page")
            check("the link opens the maker's page in a new tab", True, tabs[0]["url"])
        except TimeoutError:
            check("the link opens the maker's page in a new tab", False,
                  f"{[t.get('url') for t in browser.targets()]}")
        check("the program's page stays", any(site.url in t.get("url", "")
                                              for t in browser.targets()))


def main():
    if not cdp.chromium_binary():
        print("layout_test: SKIP: chromium is not installed")
        return 77
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web/release/site"
    with web.Site(folder) as site:
        with cdp.Browser() as browser:
            page = open_page(browser, site.url, *VIEWPORTS[0])
            for width, height in VIEWPORTS:
                check_viewport(page, width, height)
            page.close()
        check_languages(site)
        check_link(site)
    print(f"layout_test: {'passed' if not failures else f'{len(failures)} failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
