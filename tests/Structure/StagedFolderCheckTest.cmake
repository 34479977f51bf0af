# Records a small staged folder, changes one thing in it at a time, and expects the check to fail
# naming exactly that change (and to pass on the folder as recorded).
#     cmake -DCHECK=<StagedFolder.cmake> -DWORK=<scratch folder> -P StagedFolderCheckTest.cmake
cmake_minimum_required(VERSION 3.25)

set(failed_cases "")

# A game folder with a file in a folder whose name has a space, a link, and the effect sources
# beside it; recorded as the tests would find it.
macro(begin_case name)
  set(case_name ${name})
  set(base ${WORK}/${name})
  file(REMOVE_RECURSE ${base})
  file(WRITE "${base}/game/Resources/FX Files/Quad.fxo" "compiled")
  file(WRITE ${base}/game/AutoRunScript.txt "Echo hello\n")
  file(MAKE_DIRECTORY ${base}/game/Resources/Models)
  file(CREATE_LINK Models ${base}/game/Resources/Shapes SYMBOLIC)
  file(WRITE "${base}/src/FX Files/Quad.fx" "source")
  set(args -DBASE=${base} "-DFOLDERS=game|src/FX Files" -DMANIFEST=${base}/record.txt -P ${CHECK})
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODE=record ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${case_name}: the record failed: ${err}")
  endif()
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/ExpectReport.cmake)

# expect_changes(<count> [<line>...]): the check fails reporting exactly count changes, among them
# each line given; with 0 it passes.
function(expect_changes count)
  expect_report("change(s)" "The tests left # change(s)" ${count} COMMAND ${CMAKE_COMMAND} -DMODE=check ${args} LINES ${ARGN})
  set(failed_cases ${failed_cases} PARENT_SCOPE)
endfunction()

begin_case(as_recorded)
expect_changes(0)

# What a test that runs the game in the staged folder leaves: its profile, in a new folder.
begin_case(profile_written)
file(WRITE ${base}/game/Config/Default.ini "[Display]\nShadows=FALSE\n")
expect_changes(2 "added game/Config (folder)" "added game/Config/Default.ini (24 bytes")

# Same size, other bytes: only the hash tells.
begin_case(file_rewritten)
file(WRITE ${base}/game/AutoRunScript.txt "Echo hallo\n")
expect_changes(1 "changed game/AutoRunScript.txt (was 11 bytes")

begin_case(file_removed)
file(REMOVE "${base}/game/Resources/FX Files/Quad.fxo")
expect_changes(1 "removed game/Resources/FX Files/Quad.fxo (was 8 bytes")

begin_case(empty_folder_made)
file(MAKE_DIRECTORY ${base}/game/Saves)
expect_changes(1 "added game/Saves (folder)")

begin_case(link_retargeted)
file(REMOVE ${base}/game/Resources/Shapes)
file(CREATE_LINK ../AutoRunScript.txt ${base}/game/Resources/Shapes SYMBOLIC)
expect_changes(1 "changed game/Resources/Shapes (was link to Models, now link to ../AutoRunScript.txt)")

# The second folder is watched as well.
begin_case(effect_source_edited)
file(APPEND "${base}/src/FX Files/Quad.fx" " edited")
file(WRITE "${base}/src/FX Files/Quad.fx.temp" "")
expect_changes(2 "changed src/FX Files/Quad.fx" "added src/FX Files/Quad.fx.temp")

# Without a record there is nothing to compare: the check says so rather than passing.
begin_case(no_record)
file(REMOVE ${base}/record.txt)
execute_process(COMMAND ${CMAKE_COMMAND} -DMODE=check ${args} RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "No record of the staged folder" at)
if(rc EQUAL 0 OR at EQUAL -1)
  message(NOTICE "no_record: expected a failure naming the missing record; got (exit ${rc}):\n${err}")
  list(APPEND failed_cases no_record)
endif()

if(failed_cases)
  message(FATAL_ERROR "Cases that went wrong: ${failed_cases}")
endif()
