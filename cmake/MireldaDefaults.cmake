# Compiler settings shared by every target of ours: warnings are errors, and the
# sanitizer build instruments everything including the tests.
if(MIRELDA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

function(mirelda_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    # Every operation rounded as written, on every architecture: compilers for ARM would
    # otherwise fuse a multiply and an add into one rounding where x86-64 rounds twice.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The environment of every test of ours: widget tests on the offscreen platform, so that they
# need no display, and LeakSanitizer on, told what the libraries beneath us keep for the
# process lifetime. A test adds its own settings with mirelda_test_environment().
set(MIRELDA_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=set:offscreen"
    "ASAN_OPTIONS=path_list_append:detect_leaks=1"
    "LSAN_OPTIONS=path_list_append:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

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
