# shellcheck shell=bash
# The Windows tools' shared facts (tools/windows.env) as the shell uses them. Sourced with
# the top folder in `here`; sets `qt`, the Qt for Windows to build against.

# shellcheck source=tools/windows.env
. "${here:?}/tools/windows.env"
qt=${MIRELDA_WINDOWS_QT:-$mirelda_windows_qt_default}

# Exports Wine's environment for the programs of the Windows tree: the project's prefix
# unless WINEPREFIX names another, Qt for Windows on the DLL path (Wine reads WINEPATH as
# Windows paths; its drive Z: is the Unix root).
wine_environment() {
    export WINEPREFIX=${WINEPREFIX:-$here/$mirelda_wine_prefix}
    export WINEDEBUG=${WINEDEBUG:-$mirelda_wine_debug}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-$mirelda_wine_dll_overrides}
    export WINEPATH="Z:${qt//\//\\}\\bin"
}
