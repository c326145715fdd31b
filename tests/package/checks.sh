#!/usr/bin/env bash
# Checks a built Debian package of Mirelda with the tools of the Debian release it runs on:
# lintian (pedantic; every error and warning fails), hardening-check on the program, and
# desktop-file-validate and appstreamcli on the desktop entry and the AppStream metadata.
# Needs neither root nor a chroot; fresh_root.sh runs it on this machine and inside a fresh
# root of each other release. Lines starting "checks:" are the report.
#
#   tests/package/checks.sh DEB
set -euo pipefail

deb=$1
fail() {
    echo "checks: FAILED: $*" >&2
    exit 1
}
release=$(. /etc/os-release && echo "$PRETTY_NAME")
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-checks.XXXXXX")
trap 'rm -rf "$work"' EXIT

# lintian says so when it runs as root; its findings are what counts.
lintian_rc=0
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.txt" || true
[ $lintian_rc -eq 0 ] || fail "lintian on $release reports errors or warnings"
echo "checks: lintian $(lintian --print-version) --pedantic on $release:" \
    "$(grep -c -v '^running with root privileges' "$work/lintian.txt") findings, no error or warning"

dpkg-deb -x "$deb" "$work/contents"
# PIE, stack protector, fortify, relro and bindnow. Not control-flow protection (IBT, SHSTK):
# no program linked on Debian 12 or 13 has it, their C start files do not carry it. Nor
# branch protection, which is arm64's: Debian 13's hardening-check looks for it on amd64 too.
options=(--nocfprotection)
if grep -q nobranchprotection "$(command -v hardening-check)" &&
    [ "$(dpkg --print-architecture)" = amd64 ]; then
    options+=(--nobranchprotection)
fi
# Fortify is proven by the compiler's command lines, not by hardening-check: it looks for the
# checked variants (__memcpy_chk and the like) among the program's imports, and there are none
# when no call has a buffer whose size the compiler can tell, as in this program. So every
# compile line in the build's log (beside the package) must end its _FORTIFY_SOURCE settings
# with level 3, and optimise (fortify does nothing at -O0).
options+=(--nofortify)
log=$(dirname "$deb")/build.log
[ -s "$log" ] || fail "no build log beside the package ($log) to check fortify in"
compiles=$(grep -c -- ' -c /' "$log" || true)
fortified=$(grep -- ' -c /' "$log" | awk '/ -O[123s] / {
    last = ""
    for (i = 1; i <= NF; i++) if ($i ~ /^-[UD]_FORTIFY_SOURCE/) last = $i
    if (last == "-D_FORTIFY_SOURCE=3") n++
} END { print n + 0 }')
[ "$compiles" -gt 0 ] || fail "the build log $log shows no compile line"
[ "$fortified" -eq "$compiles" ] ||
    fail "$((compiles - fortified)) of $compiles compile lines lack -O2 and a last -D_FORTIFY_SOURCE=3"
hardening-check "${options[@]}" "$work/contents/usr/bin/mirelda" ||
    fail "hardening-check ${options[*]} finds a missing hardening flag"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$work"/contents/usr/share/metainfo/*.metainfo.xml ||
    fail "appstreamcli rejects the metainfo"
echo "checks: fortify level 3 on all $compiles compile lines; hardening-check ${options[*]}," \
    "desktop-file-validate and appstreamcli" \
    "$(appstreamcli --version | grep -o '[0-9][0-9.]*' | head -n 1) pass on $release"
