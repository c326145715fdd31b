"""The web edition's folder served on 127.0.0.1 as any static host serves it, and its window
found in the page: where a control of the 809 x 490 window lies on the page, whether the
window has been drawn, and a PNG of the page read back into pixels.
"""

import functools
import http.server
import struct
import threading
import zlib

WINDOW_WIDTH = 809
WINDOW_HEIGHT = 490

# Controls of the main window, by the layout: the speed panel (GroupBox5) sits at (464, 40).
PANEL = (464, 40)
PRESETS = {  # speed: the preset button's rectangle in the panel
    25: (271, 32), 30: (272, 64), 50: (272, 96), 70: (272, 128), 90: (271, 160),
    100: (272, 192), 130: (272, 224), 150: (272, 256), 180: (271, 288), 200: (271, 320),
    240: (271, 352),
}
PRESET_SIZE = (50, 25)
OUTPUT_CHECKBOX = (30, 14, 97, 17)  # CheckBox1, "Ausgabe aktiv"
VOLUME_SLIDER = (13, 356, 121, 25)  # JvTrackBar1, 0..255
LED_CENTRE = (464 + 6 + 8, 40 + 14 + 8)  # JvLED1: lime while the output runs, red when off


def preset_center(speed):
    x, y = PRESETS[speed]
    return PANEL[0] + x + PRESET_SIZE[0] / 2, PANEL[1] + y + PRESET_SIZE[1] / 2


def checkbox_point():
    x, y, _, h = OUTPUT_CHECKBOX
    return PANEL[0] + x + 7, PANEL[1] + y + h / 2


def volume_point(fraction):
    """A point on the volume slider's track; 0 is its left end, 1 its right."""
    x, y, w, h = VOLUME_SLIDER
    border = 2
    left, right = x + border, x + w - 1 - border
    return PANEL[0] + left + fraction * (right - left), PANEL[1] + y + h / 2


class Site:
    """A static server for `folder` on a free port of 127.0.0.1, on a thread; stop() cuts it
    off as a lost network would."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self._server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.served = []  # paths asked for, in order
        self._server.served = self.served
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        if self._server:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join(5)
            self._server = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
    }

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.served.append(self.path)
        super().do_GET()


# --- the window in the page ---------------------------------------------------------------------

# Installed before any script of the page: the time (ms since navigation) of the first time
# anything is drawn into a canvas, which is when Qt shows its first frame.
FIRST_FRAME_HOOK = """
(() => {
  const mark = () => {
    if (window.__mireldaFirstFrame === undefined)
      window.__mireldaFirstFrame = performance.now();
  };
  for (const Context of [window.CanvasRenderingContext2D, window.OffscreenCanvasRenderingContext2D]) {
    if (!Context) continue;
    for (const name of ["putImageData", "drawImage"]) {
      const original = Context.prototype[name];
      Context.prototype[name] = function (...args) { mark(); return original.apply(this, args); };
    }
  }
})();
"""


def screen_rect(page):
    """The #screen element's rectangle on the page: x, y, width, height."""
    return page.evaluate(
        "(() => { const e = document.querySelector('#screen'); if (!e) return null;"
        " const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()"
    )


def to_page(rect, point):
    """A point of the window (its own pixels) where it lies on the page."""
    x, y, w, h = rect
    return x + point[0] * w / WINDOW_WIDTH, y + point[1] * h / WINDOW_HEIGHT


def screenshot(page):
    """The page as pixels: (width, height, rows of (r, g, b) tuples)."""
    import base64
    data = base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"])
    return decode_png(data)


def decode_png(data):
    """An 8-bit RGB or RGBA PNG, as Chromium writes them, into rows of (r, g, b)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"PNG depth {depth} colour type {colour} not read here")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                      else corner)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def pixel(shot, x, y):
    width, height, rows = shot
    return rows[min(max(int(y), 0), height - 1)][min(max(int(x), 0), width - 1)]

