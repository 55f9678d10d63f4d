# Helpers shared by the deliverables and the tests.

# zh_shared_library(<name> MAP <version script> [SOURCES ...] LIBS ...)
# A deliverable: a shared object whose only exported symbols are those the
# version script lists (the functions marked ZH_EXPORT). Its code usually
# comes from an object library in LIBS, which the unit tests link as well.
function(zh_shared_library name)
  cmake_parse_arguments(ARG "" "MAP" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${ARG_MAP}" "LINKER:--no-undefined")
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${ARG_MAP})
endfunction()

# zh_add_gtest(<target> SOURCES ... LIBS ... [HEAVY] [SERIAL] [LABELS ...] [ENVIRONMENT ...])
# Every test case runs as its own process in a fresh temporary working
# directory (the libraries look up their configuration and models there),
# with the environment given as NAME=value words.
# HEAVY marks tests that hold an initialised image engine (about 0.9 GB),
# so CTest runs only a few of them at once. SERIAL marks tests that keep the
# system's own wall-clock deadlines (a camera frame within 500 ms, pulses at
# their rate): they run alone, so that a loaded machine cannot fail them.
function(zh_add_gtest target)
  cmake_parse_arguments(ARG "HEAVY;SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_RPATH "${ZH_OUTPUT_DIR}"
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/run-in-tmpdir.sh;ZH_BIN_DIR=${ZH_OUTPUT_DIR};ZH_NO_PRIORITY=1;OPENCV_FOR_THREADS_NUM=2;${ARG_ENVIRONMENT}")
  set(props)
  if(ARG_HEAVY)
    list(APPEND props PROCESSORS 4)
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  list(APPEND props TIMEOUT ${ARG_TIMEOUT})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
