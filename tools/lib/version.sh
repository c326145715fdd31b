# shellcheck shell=bash
# The program's version as the build has it (PROJECT_VERSION): the project() line of the
# top CMakeLists.txt. Sourced with the top folder in `here`.
project_version() {
    sed -n 's/^project(Mirelda VERSION \([0-9.]*\).*/\1/p' "${here:?}/CMakeLists.txt"
}
