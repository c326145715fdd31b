#!/usr/bin/env bash
# The Debian package on one Debian release, tested the way Debian tests packages:
#
# 1. The package, checked with that release's own tools (checks.sh: lintian, hardening-check,
#    desktop-file-validate, appstreamcli). For this machine's own release it is built here by
#    tools/package and checked here, which needs neither root nor a chroot; for another
#    release both happen in a fresh root of that release (in_root.sh).
# 2. Its as-installed tests, debian/tests, run by autopkgtest in a fresh testbed of that
#    release: autopkgtest-virt-unshare on a root made by mmdebstrap.
#
#   tests/package/fresh_root.sh SUITE      (a Debian release's code name)
#
# The fresh roots need root or a user with subordinate ids (tools/setup gives them to the
# user it runs as). Where the machine lets no one make them, they are skipped, saying why;
# under CI=true that fails instead. Debian's packages come from the mirror that this
# machine's apt uses, and are kept in $MIRELDA_DEBIAN_CACHE (by default
# ~/.cache/mirelda/debian-archives), so a second run downloads only what changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
here=$PWD/tests/package
suite=${1:?usage: fresh_root.sh SUITE}
start=$SECONDS
say() { echo "fresh_root $suite: $*"; }
fail() {
    echo "fresh_root $suite: FAILED: $*" >&2
    exit 1
}
skip() {
    [ "${CI:-}" != true ] || fail "$* (CI needs this part)"
    say "SKIPPED the rest: $*"
    exit 0
}

work=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-fresh-root.XXXXXX")
trap 'rm -rf "$work"' EXIT
host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# --- 1. the package, on this machine's release: needs no root ---------------------------------
if [ "$suite" = "$host_suite" ]; then
    # MIRELDA_PACKAGE_DEB names a package built already, to check it without building again.
    deb=${MIRELDA_PACKAGE_DEB:-$(tools/package | tail -n 1)}
    [ -s "$deb" ] || fail "tools/package gave no package"
    say "package $deb, $(stat -c %s "$deb") bytes"
    "$here/checks.sh" "$deb" || fail "the package's checks (above)"
fi

# --- can this machine make a fresh root? ------------------------------------------------------
command -v mmdebstrap >/dev/null || fail "mmdebstrap missing (tools/setup installs it)"
command -v autopkgtest >/dev/null || fail "autopkgtest missing (tools/setup installs it)"
# autopkgtest-virt-unshare needs subordinate ids even as root; mmdebstrap, as root, does not.
unshare --map-auto --map-root-user true 2>/dev/null ||
    skip "no user namespace with subordinate ids for $(id -un) (tools/setup adds them)"

# --- the mirror apt uses here ------------------------------------------------------------------
# deb822 stanzas (or one-line entries) naming this machine's release: the archive, and its
# security updates. Each release gets the same places, with its own updates.
mirror="" security=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    while read -r uri s; do
        case "$s" in
            "$host_suite") [ -n "$mirror" ] || mirror=$uri ;;
            "$host_suite-security") [ -n "$security" ] || security=$uri ;;
        esac
    done < <(awk '/^URIs:/ {u = $2} /^Suites:/ {for (i = 2; i <= NF; i++) s[$i] = 1}
        /^$/ {for (x in s) print u, x; delete s}
        END {for (x in s) print u, x}' "$f")
done
if [ -e /etc/apt/sources.list ]; then
    [ -n "$mirror" ] || mirror=$(awk -v s="$host_suite" '$1 == "deb" && $3 == s {print $2; exit}' \
        /etc/apt/sources.list)
    [ -n "$security" ] || security=$(awk -v s="$host_suite-security" \
        '$1 == "deb" && $3 == s {print $2; exit}' /etc/apt/sources.list)
fi
mirror=${mirror:-http://deb.debian.org/debian}
sources=("deb $mirror $suite main" "deb $mirror $suite-updates main")
[ -z "$security" ] || sources+=("deb $security $suite-security main")
say "Debian $suite from $mirror${security:+ and $security}"

cache=${MIRELDA_DEBIAN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirelda/debian-archives}/$suite
mkdir -p "$cache"
# mmdebstrap with the downloads of earlier runs, keeping what it downloads now: once its
# packages are in, and again after the customize hooks given (a failing hook stops it).
debstrap() { # mmdebstrap's own arguments; the suite, target and mirrors come last
    # shellcheck disable=SC2016 # "$1" is the root, expanded by mmdebstrap's hook shell
    mmdebstrap --variant=apt \
        --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
        --setup-hook="sync-in $cache /var/cache/apt/archives/" \
        --customize-hook="sync-out /var/cache/apt/archives $cache" \
        "$@" \
        --customize-hook="sync-out /var/cache/apt/archives $cache" \
        "$suite" "$target" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1 ||
        { grep -v '^I: ' "$work/mmdebstrap.log" >&2; fail "mmdebstrap failed (see above)"; }
}

src=$(tools/package --source "$work")

# --- 1. the package, on another release: built and checked in a fresh root of it ----------
if [ "$suite" != "$host_suite" ]; then
    mkdir "$work/out"
    target=/dev/null
    # shellcheck disable=SC2016 # "$1" is the root, expanded by mmdebstrap's hook shell
    debstrap --include=build-essential,dpkg-dev,lintian,devscripts,desktop-file-utils,appstream \
        --customize-hook='mkdir "$1/src"' --customize-hook="sync-in $src /src" \
        --customize-hook="bash $here/in_root.sh \"\$1\" $work/out; echo \$? >$work/in_root.rc"
    # The downloads are kept even when the build fails, hence its own exit code.
    if [ "$(cat "$work/in_root.rc" 2>/dev/null)" != 0 ]; then
        grep -v '^I: ' "$work/mmdebstrap.log" >&2
        fail "the build or the checks in the fresh root failed (see above)"
    fi
    grep '^in_root:' "$work/mmdebstrap.log" | sed "s/^/fresh_root $suite: /"
    cat "$work/out/checks.log"
    deb=$(echo "$work"/out/*.deb)
    [ -s "$deb" ] || fail "the build in the fresh root gave no package"
fi

# --- 2. the as-installed tests -------------------------------------------------------------------
# The testbed keeps its package lists, so that autopkgtest can install the tests' dependencies;
# it reads and adds to the same downloads.
target=$work/testbed.tar
debstrap --skip=cleanup/apt/lists
rc=0
autopkgtest --output-dir "$work/autopkgtest" --no-built-binaries "$deb" "$src/" -- \
    unshare --release "$suite" --tarball "$target" --bind "$cache" /var/cache/apt/archives \
    >"$work/autopkgtest.log" 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
    tail -n 80 "$work/autopkgtest.log" >&2
    fail "autopkgtest exited with $rc"
fi
# The tests' own report lines, then autopkgtest's verdict for each.
grep -h -e '^dependencies:' -e '^plays-tone:' -e '^purge-while-running:' "$work/autopkgtest/log" |
    sed "s/^/fresh_root $suite: /" || true
sed "s/^/fresh_root $suite: autopkgtest: /" "$work/autopkgtest/summary"
say "passed in $((SECONDS - start)) s"
