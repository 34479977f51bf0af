# Runs the include check over small trees, each right but for one fault, and expects the check to
# fail naming exactly that fault (and the right tree to pass).
#     cmake -DCHECK=<CheckIncludes.cmake> -DWORK=<scratch folder> -P IncludeCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

# The right tree: a platform library, a core, and two libraries in nested folders of one parent,
# so a folder is told from its parent and its sibling.
set(right_graph [=[
plat_sys|Platform/Sys|Threads::Threads
core|Core|plat_sys
objects|Game/Objects|core
flow|Game/Flow|objects,core
]=])

set(failed_cases "")

macro(begin_case name)
  set(case_name ${name})
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/graph.txt "${right_graph}")
  file(WRITE ${tree}/src/Platform/Sys/Sys.h "#pragma once\n#include <vector>\n")
  file(WRITE ${tree}/src/Platform/Sys/Sys.cpp "#include \"Platform/Sys/Sys.h\"\n")
  file(WRITE ${tree}/src/Core/Core.h "#pragma once\n#include \"Platform/Sys/Sys.h\"\n")
  # A folder-less include and a commented-out one are not the graph's business.
  file(WRITE ${tree}/src/Core/Core.cpp
    "#include \"Core/Core.h\"\n#include \"Local.h\"\n// #include \"Game/Flow/Flow.h\"\n")
  file(WRITE ${tree}/src/Game/Objects/Object.h "#pragma once\n#include \"Core/Core.h\"\n")
  file(WRITE ${tree}/src/Game/Flow/Flow.cpp
    "#include \"Game/Objects/Object.h\"\n#include \"Core/Core.h\"\n")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/ExpectReport.cmake)

# expect_faults(<count> [<fault line>...]): the check over the current tree reports exactly count
# faults, among them each line given.
function(expect_faults count)
  expect_report("fault(s)" "# fault(s) in the library graph" ${count}
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${tree}/graph.txt -DSOURCE=${tree}/src -P ${CHECK} LINES ${ARGN})
  set(failed_cases ${failed_cases} PARENT_SCOPE)
endfunction()

begin_case(right_tree)
expect_faults(0)

begin_case(stray_source)
file(WRITE ${tree}/src/Core/Stray.cpp "#include \"Game/Flow/Flow.h\"\n")
expect_faults(1 [=[Core/Stray.cpp includes "Game/Flow/Flow.h", but core does not link flow]=])

# In a header, indented, to a sibling folder.
begin_case(stray_header)
file(WRITE ${tree}/src/Game/Objects/Extra.h "#pragma once\n  #  include \"Game/Flow/Flow.h\"\n")
expect_faults(1 [=[Game/Objects/Extra.h includes "Game/Flow/Flow.h", but objects does not link flow]=])

# The semicolon splits the line when CMake reads it; the include must still count, once.
begin_case(stray_with_semicolon)
file(WRITE ${tree}/src/Core/Stray.cpp [=[#include "Game/Objects/Object.h" // one; two
]=])
expect_faults(1 [=[Core/Stray.cpp includes "Game/Objects/Object.h", but core does not link objects]=])

begin_case(folder_without_library)
file(WRITE ${tree}/src/Core/Odd.cpp "#include \"Game/Odd.h\"\n")
expect_faults(1 [=[Core/Odd.cpp includes "Game/Odd.h", which is in no library]=])

begin_case(link_without_include)
file(WRITE ${tree}/graph.txt [=[
plat_sys|Platform/Sys|Threads::Threads
core|Core|plat_sys
objects|Game/Objects|core
flow|Game/Flow|objects,core,plat_sys
]=])
expect_faults(1 [=[flow links plat_sys but includes nothing from Platform/Sys]=])

begin_case(cycle)
file(WRITE ${tree}/graph.txt [=[
plat_sys|Platform/Sys|Threads::Threads
core|Core|plat_sys,objects
objects|Game/Objects|core
flow|Game/Flow|objects,core
]=])
file(WRITE ${tree}/src/Core/Up.cpp "#include \"Game/Objects/Object.h\"\n")
expect_faults(1 [=[libraries link in a cycle: core -> objects -> core]=])

# Linked and included, so only the layering rule and the cycle it makes catch it.
begin_case(platform_reaches_up)
file(WRITE ${tree}/graph.txt [=[
plat_sys|Platform/Sys|Threads::Threads,core
core|Core|plat_sys
objects|Game/Objects|core
flow|Game/Flow|objects,core
]=])
file(WRITE ${tree}/src/Platform/Sys/Up.cpp "#include \"Core/Core.h\"\n")
expect_faults(2 [=[plat_sys is a platform library but links core]=]
  [=[libraries link in a cycle: plat_sys -> core -> plat_sys]=])

# A third-party header behind the platform layer, outside it; the same headers inside it and
# standard headers anywhere are fine.
begin_case(third_party_header_outside_platform)
file(WRITE ${tree}/src/Platform/Sys/Gl.cpp "#include <SDL2/SDL.h>\n#include <GL/gl.h>\n#include <png.h>\n")
file(WRITE ${tree}/src/Core/Draw.cpp
  "#include <vector>\n#include <SDL2/SDL.h>\n  #  include <gtk/gtk.h>\n#include <png.h>\n#include <pngs.h>\n")
expect_faults(3 [=[Core/Draw.cpp includes <SDL2/SDL.h>, which only the platform layer may include]=]
  [=[Core/Draw.cpp includes <gtk/gtk.h>, which only the platform layer may include]=]
  [=[Core/Draw.cpp includes <png.h>, which only the platform layer may include]=])

if(failed_cases)
  message(FATAL_ERROR "The include check misjudged: ${failed_cases}")
endif()
message(STATUS "The include check finds every planted fault and passes the right tree")
