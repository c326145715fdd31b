"""The private sound server's null sink as the motorcycle hears it, and what a recording says.

Recorded with parec from nullsink.monitor (tools/with-pulse starts the server): signed 16-bit
mono at 44100 Hz. The analysis follows the audio tests' (tests/audio/ToneAnalysis): the
frequency from the times of rising crossings of the level halfway between the extremes, a
crossing counted only after the signal was well below that level.
"""

import array
import os
import shutil
import subprocess
import threading
import time

RATE = 44100


def available():
    return bool(os.environ.get("PULSE_SERVER")) and shutil.which("parec") is not None


class Recorder:
    """parec on the sink's monitor, read on a thread into one growing buffer."""

    def __init__(self, device="nullsink.monitor"):
        self._data = bytearray()
        self._lock = threading.Lock()
        self.process = subprocess.Popen(
            ["parec", "-d", device, "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=20"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            chunk = self.process.stdout.read1(65536)
            if not chunk:
                return
            with self._lock:
                self._data += chunk

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def frames(self):
        with self._lock:
            return len(self._data) // 2

    def wait_for_data(self, timeout=10):
        """parec may deliver its first data a second or two late: wait for it before playing."""
        deadline = time.monotonic() + timeout
        while self.frames() < RATE // 10:
            if time.monotonic() > deadline:
                raise TimeoutError("parec delivered nothing")
            time.sleep(0.02)

    def samples(self, start=0, count=None):
        with self._lock:
            end = len(self._data) // 2 if count is None else min(len(self._data) // 2,
                                                                 start + count)
            a = array.array("h")
            a.frombytes(bytes(self._data[2 * start: 2 * end]))
        return a

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._reader.join(5)


# --- analysis ---------------------------------------------------------------------------------


def amplitude(s):
    return (max(s) - min(s)) / 2 if len(s) else 0.0


def rising_crossings(s, rate=RATE):
    """Seconds (from the first sample) of the rising crossings of the middle level."""
    if len(s) < 2:
        return []
    lo, hi = min(s), max(s)
    mid = (lo + hi) / 2
    low = mid - (hi - lo) / 4  # "well below": a quarter of the swing under the middle
    times = []
    armed = False
    for i in range(1, len(s)):
        a, b = s[i - 1], s[i]
        if a < low:
            armed = True
        if armed and a <= mid < b:
            times.append((i - 1 + (mid - a) / (b - a)) / rate)
            armed = False
    return times


def fit_frequency(crossings):
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) / (crossings[-1] - crossings[0])


def longest_quiet_run(s, rate=RATE, fraction=0.1):
    """Seconds of the longest run within `fraction` × amplitude of the middle: a dropout."""
    if not len(s):
        return 0.0
    lo, hi = min(s), max(s)
    mid = (lo + hi) / 2
    band = fraction * (hi - lo) / 2
    longest = run = 0
    for v in s:
        if abs(v - mid) <= band:
            run += 1
            longest = max(longest, run)
        else:
            run = 0
    return longest / rate


def is_silent(s, level=64):
    """Nothing above a sixteen-bit level a little over the server's dither."""
    return not len(s) or max(abs(min(s)), abs(max(s))) <= level


def sounding_from(s, level=2000):
    """The first sample louder than `level`; None when there is none."""
    for i, v in enumerate(s):
        if abs(v) > level:
            return i
    return None


def longest_silence(s, rate=RATE, level=32):
    """Seconds of the longest run of samples no louder than `level`: what a switch leaves
    silent, judged as the native and Windows benches judge it."""
    longest = run = 0
    for v in s:
        if -level <= v <= level:
            run += 1
            longest = max(longest, run)
        else:
            run = 0
    return longest / rate


def largest_step(s):
    """The largest difference between neighbouring samples: a step in the waveform shows here."""
    return max((abs(s[i] - s[i - 1]) for i in range(1, len(s))), default=0)
