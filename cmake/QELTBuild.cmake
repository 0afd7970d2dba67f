# The helpers every CMakeLists.txt of the project builds with. Each repeated
# block of the build is one function here, so that a room says what it builds
# and not how:
#   qelt_configure_target       flags of our own targets
#   qelt_add_shared_library     one of the installed shared libraries
#   qelt_add_io_library         an io room's shared library (QELT_IO_API exported)
#   qelt_room_option            an optional room's AUTO/ON/OFF choice
#   qelt_room_decide            whether an optional room is built, said in one shape
#   qelt_add_benchmark          a Google Benchmark program
#   qelt_use_sample_dir         QELT_SAMPLE_DIR (the real files of data/) in a program
#   qelt_add_fuzzer             a libFuzzer target
#   qelt_link_open_cascade      Open CASCADE's headers and toolkits

# Flags go on our own targets only, never on the consumer's build.
function(qelt_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${QELT_WERROR}>:-Werror>)
  # Every overriding member says so; GCC and Clang spell the warning alike.
  target_compile_options(${target} PRIVATE -Wsuggest-override -Werror=suggest-override
                                           $<$<CXX_COMPILER_ID:Clang>:-Werror=inconsistent-missing-override>)
  # Single-precision results (plane coefficients, cross products) must not depend on whether the
  # target has fused multiply-add: every product is rounded before it is added.
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(QELT_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(QELT_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(QELT_BUILD_FUZZERS)
    # Coverage feedback from the library itself, not only from the fuzz target.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(qelt_add_shared_library target alias export_name)
  add_library(${target} SHARED ${ARGN})
  add_library(${alias} ALIAS ${target})
  qelt_configure_target(${target})
  # Calls between a library's own functions (a node's destructor to its handles' destructors, say)
  # bind inside the library instead of going through the PLT; nothing of ours is meant to be
  # interposed. Data (vtables, type information) stays shared across the libraries as before.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${export_name})
endfunction()

# An io room's shared library (reader, writer, the consumer kit): what its
# headers mark with QELT_IO_API (io/common/shared/QELTIoExport.h) is exported.
function(qelt_add_io_library target alias export_name)
  qelt_add_shared_library(${target} ${alias} ${export_name} ${ARGN})
  target_compile_definitions(${target} PRIVATE QELT_IO_BUILDING INTERFACE QELT_IO_SHARED)
endfunction()

# qelt_room_option(<ROOM> <label>) declares the cache variable QELT_BUILD_<ROOM>:
#   AUTO  build the room when what it needs is found, else say what is skipped
#   ON    fail the configure when something it needs is missing
#   OFF   never build it
# and sets QELT_<ROOM>_WANTED in the caller: false when the room is OFF (which
# it says as "<label>: skipped: QELT_BUILD_<ROOM> is OFF").
function(qelt_room_option room label)
  set(QELT_BUILD_${room} AUTO CACHE STRING "Build the ${label}: AUTO (when what it needs is found), ON or OFF")
  set_property(CACHE QELT_BUILD_${room} PROPERTY STRINGS AUTO ON OFF)
  if(NOT QELT_BUILD_${room} MATCHES "^(AUTO|ON|OFF)$")
    message(FATAL_ERROR "${label}: QELT_BUILD_${room} is '${QELT_BUILD_${room}}'; it takes AUTO, ON or OFF")
  endif()
  if(QELT_BUILD_${room} STREQUAL "OFF")
    message(STATUS "${label}: skipped: QELT_BUILD_${room} is OFF")
    set(QELT_${room}_WANTED FALSE PARENT_SCOPE)
  else()
    set(QELT_${room}_WANTED TRUE PARENT_SCOPE)
  endif()
endfunction()

# qelt_room_decide(<ROOM> <label> [MISSING <why>] [PACKAGES <Debian packages>] [BUILT <how>])
# decides a wanted room after its dependencies were looked for. With MISSING
# set, the room is not built: ON fails the configure, AUTO says
# "<label>: skipped: <why> (install <packages>)", the shape scripts/test.sh
# collects into its summary. Otherwise it says "<label>: built <how>". Sets
# QELT_<ROOM>_BUILT in the caller.
function(qelt_room_decide room label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MISSING;PACKAGES;BUILT" "")
  if(arg_MISSING)
    set(hint "")
    if(arg_PACKAGES)
      set(hint " (install ${arg_PACKAGES})")
    endif()
    if(QELT_BUILD_${room} STREQUAL "ON")
      message(FATAL_ERROR "${label}: QELT_BUILD_${room} is ON but ${arg_MISSING}${hint}")
    endif()
    message(STATUS "${label}: skipped: ${arg_MISSING}${hint}")
    set(QELT_${room}_BUILT FALSE PARENT_SCOPE)
  else()
    message(STATUS "${label}: built ${arg_BUILT}")
    set(QELT_${room}_BUILT TRUE PARENT_SCOPE)
  endif()
endfunction()

# The benchmarks: never under the sanitizers, and only with Google Benchmark,
# found once for the whole build.
set(QELT_BENCHMARKS OFF)
if(QELT_BUILD_BENCHMARKS AND NOT QELT_SANITIZE AND NOT QELT_SANITIZE_THREAD)
  find_package(benchmark QUIET GLOBAL)
  if(benchmark_FOUND)
    set(QELT_BENCHMARKS ON)
  else()
    message(STATUS "Google Benchmark not found: benchmarks are not built")
  endif()
endif()

# qelt_add_benchmark(<name> <source> [<library>...]) builds bench_<name> from
# <source>, linked with Google Benchmark and the libraries given, when the
# build has benchmarks; callers add more to it under if(TARGET bench_<name>).
function(qelt_add_benchmark name source)
  if(NOT QELT_BENCHMARKS)
    return()
  endif()
  add_executable(bench_${name} ${source})
  qelt_configure_target(bench_${name})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARGN})
  qelt_use_sample_dir(bench_${name})
endfunction()

# The real files the tests, benchmarks and demo read (data/README.md), and the
# one most of them read.
set(QELT_SAMPLE_DIR ${PROJECT_SOURCE_DIR}/data/nist)
set(QELT_SAMPLE_CTC01 ${QELT_SAMPLE_DIR}/nist_ctc_01_asme1_ap242.stp)

# qelt_use_sample_dir(<target>): the program names the sample folder as the
# string macro QELT_SAMPLE_DIR.
function(qelt_use_sample_dir target)
  target_compile_definitions(${target} PRIVATE QELT_SAMPLE_DIR="${QELT_SAMPLE_DIR}")
endfunction()

# qelt_add_fuzzer(<name> <source> [<library>...]) builds the libFuzzer target
# fuzz_<name> in a fuzzing build (QELT_BUILD_FUZZERS).
function(qelt_add_fuzzer name source)
  if(NOT QELT_BUILD_FUZZERS)
    return()
  endif()
  add_executable(fuzz_${name} ${source})
  qelt_configure_target(fuzz_${name})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
endfunction()

# qelt_link_open_cascade(<target> <PUBLIC|PRIVATE>): Open CASCADE's headers and
# the toolkits of QELT::OpenCascade (io/step/CMakeLists.txt), the toolkits
# named on the target's own link line. Their place there decides the order in
# which the loader brings them in: loaded after the model's libraries, Open
# CASCADE's process-wide objects are reported by LeakSanitizer at exit.
function(qelt_link_open_cascade target scope)
  get_target_property(toolkits QELTOpenCascade INTERFACE_LINK_LIBRARIES)
  get_target_property(headers QELTOpenCascade INTERFACE_INCLUDE_DIRECTORIES)
  target_link_libraries(${target} ${scope} ${toolkits})
  target_include_directories(${target} SYSTEM ${scope} ${headers})
endfunction()
