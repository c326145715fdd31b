# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (posix thread model:
# std::thread and std::mutex need it). MIRELDA_WINDOWS_QT names the Qt built for Windows by
# tools/setup-windows; Qt's own qt-cmake passes its prefix through CMAKE_PREFIX_PATH instead.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)
set(CMAKE_AR /usr/bin/${toolchain_prefix}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${toolchain_prefix}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT DEFINED MIRELDA_WINDOWS_QT AND DEFINED ENV{MIRELDA_WINDOWS_QT})
    set(MIRELDA_WINDOWS_QT $ENV{MIRELDA_WINDOWS_QT})
endif()
if(NOT DEFINED MIRELDA_WINDOWS_QT)
    # Where the Windows tools put it (tools/windows.env: NAME=value lines, ${NAME} of a line
    # above expanded).
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/windows.env windows_env
        REGEX "^mirelda_windows_qt_[a-z]+=")
    foreach(line IN LISTS windows_env)
        string(REGEX MATCH "^([a-z_]+)=(.*)$" _ "${line}")
        string(CONFIGURE "${CMAKE_MATCH_2}" value)
        set(${CMAKE_MATCH_1} "${value}")
    endforeach()
    set(MIRELDA_WINDOWS_QT ${mirelda_windows_qt_default})
endif()
# Try-compiles see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIRELDA_WINDOWS_QT)

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix} ${MIRELDA_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
