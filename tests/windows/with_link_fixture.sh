#!/usr/bin/env bash
# Runs a Windows test under Wine with what Wine cannot make itself, in a folder named in
# MIRELDA_LINK_FIXTURE: links of the Unix side, which Wine lists as reparse points
# ("program/Sound" and "cache/Mirelda" leading to "victim"), and folders of another account,
# which Wine gives an owner not this user ("strangers/Sound", "others/Mirelda"; as root only,
# then MIRELDA_OTHER_ACCOUNT_FIXTURE=1); and a folder not even root may write to
# (MIRELDA_UNWRITABLE_DIR).
# Usage: with_link_fixture.sh <wine-run> <test.exe> [arguments]
set -euo pipefail
wine_run=$1
shift
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/program" "$fixture/cache" "$fixture/victim"
printf "the user's own" >"$fixture/victim/24.wav"
ln -s "$fixture/victim" "$fixture/program/Sound"
ln -s "$fixture/victim" "$fixture/cache/Mirelda"
mkdir -p "$fixture/strangers/Sound" "$fixture/others/Mirelda"
# Only root may give a folder away; without it those rows say they did not run.
if chown 65534:65534 "$fixture/strangers/Sound" "$fixture/others/Mirelda" 2>/dev/null; then
    export MIRELDA_OTHER_ACCOUNT_FIXTURE=1
fi
windows() { printf 'Z:%s' "${1//\//\\}"; }
MIRELDA_LINK_FIXTURE=$(windows "$fixture")
export MIRELDA_LINK_FIXTURE
if [ -d /sys/kernel ]; then
    MIRELDA_UNWRITABLE_DIR=$(windows /sys/kernel)
    export MIRELDA_UNWRITABLE_DIR
fi
"$wine_run" "$@"
