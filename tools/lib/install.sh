# shellcheck shell=bash
# The one way the tools install Debian packages: only those still missing, as root or through
# sudo. Sourced; the caller names itself in `tool` for its messages. What apt says goes to
# standard error, so that a tool's own output (a path it prints last) stays its own.

# The packages among the arguments that are not installed, one a line.
missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            printf '%s\n' "$p"
    done
}

# Runs a command as root: as it is for root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "${tool:?}: need root or sudo to run: $*" >&2
        return 1
    fi
}

# install_packages [APT-OPTION...] -- PACKAGE...: fetches the package lists, then installs.
install_packages() {
    local options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    echo "${tool:?}: installing $*" >&2
    as_root apt-get update -qq >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "$@" >&2
}

# install_missing [APT-OPTION...] -- PACKAGE...: install_packages for those not installed.
install_missing() {
    local options=() missing
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    mapfile -t missing < <(missing_packages "$@")
    if [ ${#missing[@]} -eq 0 ]; then
        echo "${tool:?}: all $# packages are installed."
    else
        install_packages "${options[@]}" -- "${missing[@]}"
    fi
}
