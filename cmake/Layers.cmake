# Reads the table of layers (cmake/layers.txt, the one place they are
# written; scripts/check-layers.py reads it too) into:
#   VELMO_LAYER_FOLDERS              every folder of every module
#   VELMO_LAYER_FOLDERS_<library>    the folders built into that library
# and gives velmo_add_layer(library), which makes the OBJECT library of those
# folders' .cpp files. Only the folders are read here: which modules may
# include which is the checker's business.

set(VELMO_LAYER_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMO_LAYER_TABLE})

set(VELMO_LAYER_FOLDERS)
file(STRINGS ${VELMO_LAYER_TABLE} velmo_layer_lines)
foreach(line IN LISTS velmo_layer_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX REPLACE ":.*" "" line "${line}")  # what the module uses
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words name)
  if(name STREQUAL "outside")
    continue()
  endif()
  list(POP_FRONT words library)
  if(library STREQUAL "-")
    continue()
  endif()
  list(APPEND VELMO_LAYER_FOLDERS_${library} ${words})
  list(APPEND VELMO_LAYER_FOLDERS ${words})
endforeach()

# The OBJECT library `library` of the .cpp files in its folders of the table,
# but the files named after EXCLUDE (from the source root). Globbed, so that a
# class added as a file is built.
function(velmo_add_layer library)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" EXCLUDE)
  if(NOT VELMO_LAYER_FOLDERS_${library})
    message(FATAL_ERROR "${VELMO_LAYER_TABLE} builds no folder into ${library}")
  endif()
  set(globs)
  foreach(folder IN LISTS VELMO_LAYER_FOLDERS_${library})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(arg_EXCLUDE)
    list(TRANSFORM arg_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    list(REMOVE_ITEM sources ${arg_EXCLUDE})
  endif()
  add_library(${library} OBJECT ${sources})
  target_link_libraries(${library} PRIVATE velmo_warnings)
endfunction()
