# Compiler settings shared by every target of ours: warnings are errors, and the
# sanitizer build instruments everything including the tests.
if(MIRELDA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, in a tree of its own (it does not go with AddressSanitizer): tools/test
# builds the tests where the sound library's thread and the tone writer meet ours.
option(MIRELDA_TSAN "Build with ThreadSanitizer" OFF)
if(MIRELDA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

function(mirelda_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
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
    add_test(NAME ${name} COMMAND ${name})
    mirelda_test_environment(${name} ${MIRELDA_TEST_ENVIRONMENT})
endfunction()
