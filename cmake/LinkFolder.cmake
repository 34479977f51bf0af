# Makes LINK a symbolic link to the folder TARGET, its parent folders made as needed:
#     cmake -DLINK=<link> -DTARGET=<folder> -P LinkFolder.cmake
# Earlier builds put copies of the effect sources where the link now goes. A folder there whose
# files are all the same as TARGET's is such a copy and makes way; one holding a file that differs
# (an edit saved into the copy) stops the build, so nobody loses work to it.
cmake_minimum_required(VERSION 3.25)

if(NOT LINK OR NOT TARGET)
  message(FATAL_ERROR "usage: cmake -DLINK=<link> -DTARGET=<folder> -P LinkFolder.cmake")
endif()
if(NOT IS_DIRECTORY "${TARGET}")
  message(FATAL_ERROR "${TARGET} is not a folder")
endif()

if(IS_SYMLINK "${LINK}")
  file(READ_SYMLINK "${LINK}" current)
  if(current STREQUAL TARGET)
    return()
  endif()
  file(REMOVE "${LINK}")
elseif(IS_DIRECTORY "${LINK}")
  file(GLOB_RECURSE kept RELATIVE "${LINK}" LIST_DIRECTORIES false "${LINK}/*")
  set(differing "")
  foreach(name ${kept})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${LINK}/${name}" "${TARGET}/${name}"
                    RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
    if(different)
      list(APPEND differing "${name}")
    endif()
  endforeach()
  if(differing)
    list(JOIN differing ", " names)
    message(FATAL_ERROR "${LINK} holds files that differ from ${TARGET}: ${names}. Move what you "
                        "want to keep into ${TARGET}, remove ${LINK}, and build again.")
  endif()
  file(REMOVE_RECURSE "${LINK}")
elseif(EXISTS "${LINK}")
  message(FATAL_ERROR "${LINK} is in the way of the link to ${TARGET}: remove it and build again.")
endif()

get_filename_component(parent "${LINK}" DIRECTORY)
file(MAKE_DIRECTORY "${parent}")
file(CREATE_LINK "${TARGET}" "${LINK}" RESULT failed SYMBOLIC)
if(failed)
  message(FATAL_ERROR "Could not link ${LINK} to ${TARGET}: ${failed}")
endif()
