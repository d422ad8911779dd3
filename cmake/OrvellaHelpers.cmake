# orvella_module(<name> [DEPS <targets...>])
# Builds every .cpp below src/<name>/ into the static library orvella_<name>.
# The library's include directory holds only its own folder: build/include/<name>/<name> links to
# src/<name>, so "<name>/File.h" resolves and no other module's headers do. A module sees another's
# headers only by linking it (its DEPS), which is what docs/ARCHITECTURE.md's module table allows.
function(orvella_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(include_dir ${CMAKE_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${include_dir})
    # (Made at every configure, so a build tree whose sources moved follows them.)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${name} SYMBOLIC)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        # A module with no sources yet only passes its dependencies on.
        add_library(orvella_${name} INTERFACE)
        target_include_directories(orvella_${name} INTERFACE ${include_dir})
        target_link_libraries(orvella_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(orvella_${name} STATIC ${sources})
    target_include_directories(orvella_${name} PUBLIC ${include_dir})
    target_link_libraries(orvella_${name} PUBLIC ${ARG_DEPS})
endfunction()

# The launcher that ends every GoogleTest program's command (after env and any X server): a skip that
# tests/allowed-skips.txt does not list, or an exit with status 0 before GoogleTest's summary, fails the
# test, which ctest alone would count as passed.
set(ORVELLA_GTEST_VERDICT ${PROJECT_SOURCE_DIR}/tests/support/gtest-verdict.sh)

# orvella_discover_gtests(<target> [<test property> <value>...])
# The program's tests, each a ctest test of its own, discovered when ctest runs. ctest shows a test as
# skipped, whatever its exit status, when its output matches a SKIP_REGULAR_EXPRESSION: gtest_discover_tests
# gives GoogleTest's "[  SKIPPED ]", which the launcher passes on as "[  skipped ]"; the launcher's own line
# for a skip that tests/allowed-skips.txt lists is the one that shows. Any other skip fails.
function(orvella_discover_gtests target)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES SKIP_REGULAR_EXPRESSION "gtest-verdict: allowed skip of " ${ARGN})
endfunction()

# orvella_tests(<module> [LIBS <targets...>])
# One GoogleTest executable per module from every .cpp below tests/<module>/.
# Each test process sees the source tree's resources and a private documents folder.
function(orvella_tests module)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target orvella_${module}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} orvella_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
        ORVELLA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        ORVELLA_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set(home ${CMAKE_BINARY_DIR}/test-home/${module})
    set(env "ORVELLA_RESOURCES=${ORVELLA_RESOURCES_DIR};ORVELLA_HOME=${home};LANG=C.UTF-8;TZ=UTC;QT_QPA_PLATFORM=offscreen")
    if(ORVELLA_SANITIZER_ENV)
        list(APPEND env ${ORVELLA_SANITIZER_ENV})
    endif()
    # The environment comes through env(1) as the tests' launcher: a list-valued ENVIRONMENT property
    # does not survive test discovery (it is split into separate properties).
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env};${ORVELLA_GTEST_VERDICT}")
    orvella_discover_gtests(${target})
endfunction()

# The sanitizer build's run-time options: system-library leaks are suppressed, every report is fatal.
# intercept_tls_get_addr=0: GCC 12's runtime can take a dynamic TLS block (the GL driver's threads make
# them) for an old glibc header and read a wild address from it, which kills LeakSanitizer's tracer at
# exit ("Tracer caught signal 11") after a run that passed.
if(ORVELLA_SANITIZE)
    set(ORVELLA_SANITIZER_ENV
        "ASAN_OPTIONS=intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
else()
    set(ORVELLA_SANITIZER_ENV "")
endif()

# orvella_bench(<name> <sources...> LIBS <targets...>)
function(orvella_bench name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    # Benchmarks share the tests' header-only stand-ins.
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    # Every benchmark program, for the check that no benchmark name is used twice (bench/CMakeLists.txt).
    set_property(GLOBAL APPEND PROPERTY ORVELLA_BENCH_TARGETS bench_${name})
endfunction()
