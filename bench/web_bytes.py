"""The web row of tools/bench for what a static host serves: every file of the page
(tools/build-web's site), compressed with gzip as a host does on the fly. Used by
bench/measure.py."""
import gzip
import os

BUDGET_MB = 10


def measure(root, row, problems, verdict):
    site = os.path.join(root, "build", "web", "release", "site")
    if not os.path.exists(os.path.join(site, "index.html")):
        problems.append("no web build (tools/build-web): the web bytes row skipped")
        return
    plain = packed = 0
    largest = ("", 0)
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        size = len(gzip.compress(data, compresslevel=6, mtime=0))
        plain += len(data)
        packed += size
        largest = max(largest, (name, size), key=lambda x: x[1])
    mb = packed / 1e6
    row("web", "bytes served, gzip", "%.2f MB" % mb, "<= %d MB" % BUDGET_MB,
        verdict(mb <= BUDGET_MB),
        "every file of the page, gzip level 6 (a host's usual on-the-fly setting); %.2f MB "
        "plain; the largest, %s, %.2f MB" % (plain / 1e6, largest[0], largest[1] / 1e6))
