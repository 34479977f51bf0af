# glimra_library(<target> [DIR <dir>] [HEADERS_ONLY] [PUBLIC <targets...>] [PRIVATE <targets...>]
#                [EXCLUDE <file names...>])
# One static library per source folder: every .cpp directly in the folder belongs to it. It links
# exactly the folders it includes: PUBLIC those its headers include, PRIVATE the rest (third-party
# libraries always PRIVATE, so their include paths stay inside the platform library that uses
# them). The include check in tests/Structure holds every library to that. A HEADERS_ONLY folder
# has no .cpp at all and becomes an interface library whose links are all PUBLIC.
function(glimra_library target)
  cmake_parse_arguments(GL "HEADERS_ONLY" "DIR" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  if(GL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${target}: unknown arguments ${GL_UNPARSED_ARGUMENTS} (links are PUBLIC or PRIVATE)")
  endif()
  if(NOT GL_DIR)
    set(GL_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${GL_DIR}/*.cpp)
  foreach(ex ${GL_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(GL_HEADERS_ONLY)
    if(sources OR GL_PRIVATE)
      message(FATAL_ERROR "${target}: a HEADERS_ONLY library has no sources and no PRIVATE links")
    endif()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${GL_PUBLIC})
  else()
    if(NOT sources)
      message(FATAL_ERROR "${target}: ${GL_DIR} has no sources; a folder becomes a library once it has some")
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${GL_PUBLIC} PRIVATE ${GL_PRIVATE})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${GL_DIR})
  set_target_properties(${target} PROPERTIES GLIMRA_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY GLIMRA_LIBRARIES ${target})
endfunction()

# glimra_library_graph(<file>)
# Writes one line per library, "<target>|<folder under src>|<linked targets, comma-separated>", for
# the include check. Call it once every library is defined.
function(glimra_library_graph file)
  get_property(libraries GLOBAL PROPERTY GLIMRA_LIBRARIES)
  set(content "")
  foreach(lib ${libraries})
    get_target_property(folder ${lib} GLIMRA_FOLDER)
    get_target_property(type ${lib} TYPE)
    # An interface library links through its interface alone.
    set(links LINK_LIBRARIES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links INTERFACE_LINK_LIBRARIES)
    endif()
    string(APPEND content "${lib}|${folder}|$<JOIN:$<TARGET_PROPERTY:${lib},${links}>,$<COMMA>>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# The bounds ctest puts on a test catch a hang; they are no measure of speed. A sanitizer build on
# a machine with every core busy runs many times slower than a release build on a quiet one, and a
# test that runs the program waits for it (tests/e2e/GameRun.h), maybe several times over.
# The tutorial's whole play took up to 14 minutes there.
if(GLIMRA_SANITIZE)
  set(GLIMRA_TEST_TIMEOUT 900)
  set(GLIMRA_RUN_TEST_TIMEOUT 1800)
else()
  set(GLIMRA_TEST_TIMEOUT 300)
  set(GLIMRA_RUN_TEST_TIMEOUT 900)
endif()

# glimra_guard_tests(<tests...>): tests added with add_test run between the record of the staged
# game folder and the check that they left it as it was (see tests/CMakeLists.txt). Call it in the
# folder that adds them; glimra_test and glimra_xvfb_test do it for theirs.
set(GLIMRA_STAGED_FIXTURE glimra_staged_folder)
function(glimra_guard_tests)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED ${GLIMRA_STAGED_FIXTURE})
  set_property(GLOBAL APPEND PROPERTY GLIMRA_GUARDED_TESTS ${ARGN})
endfunction()

# glimra_test(<target> LIBS <targets...> [LABELS <labels...>] [DIR <dir>] [SANITIZER_OPTIONS SDL|GL])
# One GoogleTest binary per test folder, registered test by test with CTest. SANITIZER_OPTIONS for
# binaries that open SDL windows (GL: and compile shaders), see tests/Support/SanitizerOptions.cpp.
function(glimra_test target)
  cmake_parse_arguments(GT "" "DIR;SANITIZER_OPTIONS" "LIBS;LABELS;ENV" ${ARGN})
  if(NOT GT_DIR)
    set(GT_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${GT_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT GT_LABELS)
    set(GT_LABELS unit)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${GT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Where a render test leaves the picture and the difference of a golden it did not match.
  target_compile_definitions(${target} PRIVATE GLIMRA_GOLDEN_FAILURES_DIR="${CMAKE_BINARY_DIR}/golden-failures")
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(GT_SANITIZER_OPTIONS)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/Support/SanitizerOptions.cpp)
    if(GT_SANITIZER_OPTIONS STREQUAL "GL")
      target_compile_definitions(${target} PRIVATE GLIMRA_TEST_FAST_UNWIND)
    endif()
  endif()
  set(env GLIMRA_VIDEO=headless GLIMRA_AUDIO=null GLIMRA_TOOLKIT=null ${GT_ENV})
  # The test discovery flattens list-valued properties, so the back-end variables reach the tests
  # through env(1) as the binary's launcher instead.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env}")
  set(timeout ${GLIMRA_TEST_TIMEOUT})
  if("e2e" IN_LIST GT_LABELS)
    set(timeout ${GLIMRA_RUN_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${GT_LABELS}" TIMEOUT ${timeout} FIXTURES_REQUIRED ${GLIMRA_STAGED_FIXTURE})
endfunction()

# glimra_xvfb_test(<target>): the test binary once more in a real X window (SDL's x11 driver), on
# a virtual X server of its own; skipped where there is no xvfb-run.
function(glimra_xvfb_test target)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${target}_xvfb
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/Support/xvfb-test.sh env GLIMRA_VIDEO=sdl SDL_VIDEODRIVER=x11
      GLIMRA_AUDIO=null GLIMRA_TOOLKIT=null $<TARGET_FILE:${target}>
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${target}_xvfb PROPERTIES LABELS render TIMEOUT ${GLIMRA_TEST_TIMEOUT} SKIP_RETURN_CODE 77)
  glimra_guard_tests(${target}_xvfb)
endfunction()
