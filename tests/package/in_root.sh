#!/usr/bin/env bash
# The part of fresh_root.sh inside a fresh root of another Debian release, run as mmdebstrap's
# customize hook (with /proc, /sys and /dev mounted in the root) after the package's source
# tree went to /src: builds the package there with tools/package, checks it with that
# release's tools (checks.sh); the package and the checks' report go into OUTDIR.
#
#   in_root.sh ROOT OUTDIR
set -euo pipefail
root=$1 out=$2

# apt inside the root with its own settings, not mmdebstrap's.
in_root() { chroot "$root" env -u APT_CONFIG DEBIAN_FRONTEND=noninteractive "$@"; }

in_root env MIRELDA_PACKAGE_DIR=/build /src/tools/package >"$root/package.out" 2>&1 ||
    { tail -n 60 "$root/package.out"; echo "in_root: FAILED: the package build"; exit 1; }
deb=$(tail -n 1 "$root/package.out")
# shellcheck disable=SC2016 # dpkg-query's ${...} are its own
echo "in_root: built $(basename "$deb"), $(stat -c %s "$root$deb") bytes, against" \
    "$(in_root dpkg-query -W -f='${Package} ${Version}' 'libqt6core6*')"
cp "$root$deb" "$out/"
in_root /src/tests/package/checks.sh "$deb" 2>&1 | tee "$out/checks.log"
