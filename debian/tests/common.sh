# shellcheck shell=bash
# Shared by the as-installed tests, which run from the root of the source tree; sourced.

fail() {
    echo "${0##*/}: FAILED: $*" >&2
    exit 1
}

# The e2e driver (tests/e2e/driver), preloaded into the installed program, finds its controls
# by name and clicks as a user would. Built here against the testbed's own Qt.
# The version it checks the window's title against is the build's, as CMake gives it the
# driver elsewhere (tools/lib/version.sh).
build_driver() { # output path
    local here=$PWD version
    # shellcheck source=tools/lib/version.sh
    . tools/lib/version.sh
    version=$(project_version)
    [ -n "$version" ] || fail "no version in CMakeLists.txt"
    # shellcheck disable=SC2046 # pkg-config's words are separate arguments
    g++ -std=c++20 -O1 -fPIC -shared -DMIRELDA_VERSION="\"$version\"" -o "$1" \
        tests/e2e/driver/Driver.cpp $(pkg-config --cflags --libs Qt6Widgets Qt6Test) ||
        fail "the driver did not build"
}

# A command prefix that runs the program as another user (set by a test that runs as root).
as_user=()

# Runs the installed program on the offscreen platform with the driver in MODE, its output
# into LOG, with extra environment after that.
run_program() { # driver mode log [NAME=VALUE...]
    local driver=$1 mode=$2 log=$3
    shift 3
    "${as_user[@]}" env LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen MIRELDA_DRIVER="$mode" \
        LD_PRELOAD="$driver" "$@" timeout -k 5 60 /usr/bin/mirelda >"$log" 2>&1
}

# The driver finished with no failed check, and nothing but the driver spoke: no message from
# the program, Qt or the sound library. The offscreen platform's notice that it shows no
# window frames is the test's own doing.
driver_passed() { # mode log
    grep -q "^mirelda_driver: $1: [0-9]* checks, 0 failed" "$2" || return 1
    ! grep -v -e '^mirelda_driver: ' -e '^This plugin does not support propagateSizeHints()$' "$2"
}
