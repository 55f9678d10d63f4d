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

# Tests never listen on the program's fixed ports (REST 8081, image stream
# 8086): each server of a test takes a free port unless the test names one.
set(ZH_TEST_PORTS_ENV ZH_REST_PORT=0 ZH_STREAM_PORT=0)

# zh_add_gtest(<target> SOURCES ... LIBS ... [HEAVY] [SERIAL] [LABELS ...] [ENVIRONMENT ...]
#              [PROPERTIES name value ...])
# Every test case runs as its own process in a fresh temporary working
# directory (the libraries look up their configuration and models there),
# with the environment given as NAME=value words.
# HEAVY marks tests that hold an initialised image engine (about 0.9 GB),
# so CTest runs only a few of them at once. SERIAL marks tests that keep the
# system's own wall-clock deadlines (a camera frame within 500 ms, pulses at
# their rate): they run alone, so that a loaded machine cannot fail them.
# PROPERTIES are further CTest properties of every test case (for example
# FIXTURES_REQUIRED of a server that a set-up test starts).
# OWN_MOUNTS runs each test process in a mount namespace of its own, where it
# may mount small file systems (a full disk) that no other process sees.
function(zh_add_gtest target)
  cmake_parse_arguments(ARG "HEAVY;SERIAL;OWN_MOUNTS" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;PROPERTIES" ${ARGN})
  set(mounts)
  if(ARG_OWN_MOUNTS)
    set(mounts ${CMAKE_SOURCE_DIR}/tests/run-with-own-mounts.sh)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_RPATH "${ZH_OUTPUT_DIR}"
    CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tests/run-in-tmpdir.sh;ZH_BIN_DIR=${ZH_OUTPUT_DIR};ZH_NO_PRIORITY=1;OPENCV_FOR_THREADS_NUM=2;${ZH_TEST_PORTS_ENV};${ARG_ENVIRONMENT};${mounts}")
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
  list(APPEND props TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# zh_app_layer(<target> LIBS ...)
# One layer of the program: every source below the current folder (headers,
# forms and resource files included) goes into one static library that links
# only the layers below it. A layer that holds no source yet is an interface
# target, so the layers above it can already name it.
function(zh_app_layer target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${target} STATIC ${all})
    # Every folder of the layer that holds headers is on the include path, so
    # a header is included by its file name wherever it sits in the layer.
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(f ${all})
      if(f MATCHES "\\.h$")
        get_filename_component(d ${f} DIRECTORY)
        list(APPEND dirs ${d})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    target_include_directories(${target} PUBLIC ${dirs})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
      AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
    # A file added to the layer must reach moc in a tree that was built
    # before, which the code generator's own dependencies miss: when the
    # layer's list of files changes, its generated code is made anew.
    string(REPLACE ";" "\n" listing "${all}")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
    set(previous "")
    if(EXISTS ${list_file})
      file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL "${listing}\n")
      file(WRITE ${list_file} "${listing}\n")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# zh_add_qttest(<target> SOURCES ... LIBS ... [SERIAL] [XVFB] [OWN_MOUNTS] [ENVIRONMENT ...])
# A QtTest executable, run as one CTest test in its own temporary working
# directory, offscreen (under Xvfb with XVFB, for OpenGL), with the test font
# set and a fixed DPI so that layouts are the same on every machine.
# OWN_MOUNTS: in a mount namespace of its own, as for zh_add_gtest.
function(zh_add_qttest target)
  cmake_parse_arguments(ARG "SERIAL;XVFB;HEAVY;OWN_MOUNTS" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt5::Test Threads::Threads)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    BUILD_RPATH "${ZH_OUTPUT_DIR}")
  set(runner ${CMAKE_SOURCE_DIR}/tests/run-in-tmpdir.sh ZH_BIN_DIR=${ZH_OUTPUT_DIR}
    ZH_NO_PRIORITY=1 OPENCV_FOR_THREADS_NUM=2 ${ZH_TEST_PORTS_ENV} QT_QPA_PLATFORM=offscreen
    QT_FONT_DPI=96 QT_ENABLE_HIGHDPI_SCALING=0 ${ARG_ENVIRONMENT})
  if(ARG_XVFB)
    set(runner ${CMAKE_SOURCE_DIR}/tests/run-in-tmpdir.sh ZH_BIN_DIR=${ZH_OUTPUT_DIR}
      ZH_NO_PRIORITY=1 OPENCV_FOR_THREADS_NUM=2 ${ZH_TEST_PORTS_ENV} QT_QPA_PLATFORM=xcb
      QT_FONT_DPI=96 QT_ENABLE_HIGHDPI_SCALING=0 ${ARG_ENVIRONMENT}
      xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96")
  endif()
  if(ARG_OWN_MOUNTS)
    list(APPEND runner ${CMAKE_SOURCE_DIR}/tests/run-with-own-mounts.sh)
  endif()
  add_test(NAME ${target} COMMAND ${runner} $<TARGET_FILE:${target}>)
  set(props)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  list(APPEND props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(ARG_HEAVY)
    list(APPEND props PROCESSORS 4)
  endif()
  set_tests_properties(${target} PROPERTIES ${props})
endfunction()
