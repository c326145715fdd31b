# shellcheck shell=bash
# The build trees more than one tool needs, made the one way. Sourced, run from the top folder.

# Configures DIR with CMake's other ARGUMENTS, its log in DIR.configure.log (shown when it
# fails). A tree that another checkout configured is made anew: CMake would refuse it, and
# what it built is of other sources.
configure_tree() { # DIR ARGUMENT...
    local home
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
    if [ -n "$home" ] && [ "$home" != "$PWD" ]; then
        rm -rf "$1"
    fi
    mkdir -p "$(dirname "$1")"
    cmake -S . -B "$1" -G Ninja "${@:2}" >"$1.configure.log" || { cat "$1.configure.log"; return 1; }
}

# The Debug tree of tools/test, with the sanitizers, warnings as errors, configured.
configure_debug_tree() {
    configure_tree build/debug -DCMAKE_BUILD_TYPE=Debug -DMIRELDA_SANITIZE=ON -DMIRELDA_WERROR=ON
}

# That tree, built whole.
debug_tree() {
    configure_debug_tree
    cmake --build build/debug
}

# Only these targets of it.
debug_targets() { # TARGET...
    configure_debug_tree
    cmake --build build/debug --target "$@"
}

# This machine's digest of every floating-point result, from these sources, into
# build/cross/native.txt: the computing part alone, without sanitizers, optimised as a
# distribution's package is (from -O2 on, compilers for ARM form fused multiply-adds unless
# told not to). Made afresh each time, so it never speaks for other sources.
native_digest() {
    configure_tree build/cross/native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
        -DMIRELDA_CORE_ONLY=ON -DMIRELDA_WERROR=ON
    cmake --build build/cross/native --target mirelda_crossarch_digest
    rm -f build/cross/native.txt
    build/cross/native/tests/crossarch/mirelda_crossarch_digest >build/cross/native.txt.part
    mv build/cross/native.txt.part build/cross/native.txt
}
