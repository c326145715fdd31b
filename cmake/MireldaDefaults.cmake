# Compiler settings shared by every target of ours: warnings on (errors in development
# builds), and the sanitizer build instruments everything including the tests.
if(MIRELDA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzers' tree: libFuzzer's coverage in every target, with the sanitizers that turn a
# quiet fault into a crash it counts.
if(MIRELDA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MIRELDA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, in a tree of its own (it does not go with AddressSanitizer): tools/test
# builds the tests where the sound library's thread and the tone writer meet ours.
option(MIRELDA_TSAN "Build with ThreadSanitizer" OFF)
if(MIRELDA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# In the browser: emscripten's own exceptions for our code (every handler catches through the
# guard; Qt has none of its own), which leave main()'s objects alone when exec() hands the
# stack back to the browser.
if(EMSCRIPTEN)
    add_compile_options(-fexceptions)
    add_link_options(-fexceptions)
endif()

# A 32-bit system's file offsets, sizes and inode numbers in 64 bits: without them reading the
# cache directory fails on a large file system ("Value too large for defined data type"), and
# no stale temporary is ever swept there.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND NOT WIN32 AND NOT EMSCRIPTEN)
    add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

function(mirelda_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # Off for distributions: a newer compiler's new warning must not break their build.
    if(MIRELDA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Every operation rounded as written, on every architecture: compilers for ARM would
    # otherwise fuse a multiply and an add into one rounding where x86-64 rounds twice.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    # Tests and benchmarks stand above every layer; they may use each other's helpers.
    get_target_property(dir ${target} SOURCE_DIR)
    if(dir MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench)(/|$)")
        mirelda_layer_directory(tests tests_dir)
        mirelda_layer_directory(bench bench_dir)
        target_include_directories(${target} PRIVATE ${tests_dir} ${bench_dir})
    endif()
endfunction()

# The layers hold by the build, not by habit: a library shows the libraries above it its
# own folder and nothing else. Its include directory in the build tree holds a single link,
# named as the folder, so "calc/Tyre.h" is found through mirelda_calc, and a header of
# "ui/" included from "calc/" is found nowhere and does not compile.
function(mirelda_layer_directory folder out)
    set(dir ${PROJECT_BINARY_DIR}/layers/${folder})
    if(NOT IS_SYMLINK ${dir}/${folder})
        file(MAKE_DIRECTORY ${dir})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

function(mirelda_layer target folder)
    mirelda_layer_directory(${folder} dir)
    target_include_directories(${target} PUBLIC ${dir})
endfunction()

# The environment of every test of ours: widget tests on the offscreen platform, so that they
# need no display, a user cache in the build tree rather than the real one, and LeakSanitizer
# on, told what the libraries beneath us keep for the process lifetime. A test adds its own
# settings with mirelda_test_environment(). ThreadSanitizer stops at the first report; the
# recorder and the private servers are started through fork and exec from a process with
# threads, which it would otherwise refuse (die_after_fork=0; the child only execs).
set(MIRELDA_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=set:offscreen"
    "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/Testing/cache"
    "ASAN_OPTIONS=path_list_append:detect_leaks=1"
    "LSAN_OPTIONS=path_list_append:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
    "TSAN_OPTIONS=path_list_append:halt_on_error=1:die_after_fork=0:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")

function(mirelda_test_environment test)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${ARGN})
endfunction()

# One Qt Test executable per area, registered with CTest.
function(mirelda_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    mirelda_defaults(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(WIN32)
        # Under Wine: it hands no QT_* variable to a Windows program, so a window test gets the
        # platform on its command line; and Qt Test's log reaches no pipe, so it goes to a
        # file, which tools/windows-check shows for a failed test.
        set(platform)
        if(ARG_LIBS MATCHES "mirelda_(platform|ui)")
            set(platform -platform offscreen)
        endif()
        add_test(NAME ${name}
            COMMAND ${name} ${platform} -o ${CMAKE_CURRENT_BINARY_DIR}/${name}.log,txt)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    mirelda_test_environment(${name} ${MIRELDA_TEST_ENVIRONMENT})
endfunction()
