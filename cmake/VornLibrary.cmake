# vorn_library(<folder> [NAME <name>] [SOURCES <file>...] [EXCLUDE <file>...]
#              [LINKS <library>...])
# A static library vorn_<name> (name defaults to the folder) from every .cpp
# of the folder (main.cpp excepted), or from the SOURCES given, less the
# EXCLUDE ones. Sources are globbed so that a new file needs no edit here;
# CONFIGURE_DEPENDS re-globs on every build.
#
# LINKS names the libraries directly below it that it uses (vorn_* and
# outside ones); they are linked PUBLIC, so whatever links this library gets
# them too. A library must never link one above it: scripts/check-layers.sh
# checks the built libraries with nm.
function(vorn_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 _vl "" "NAME" "SOURCES;EXCLUDE;LINKS")
  set(_name ${folder})
  if(_vl_NAME)
    set(_name ${_vl_NAME})
  endif()
  if(_vl_SOURCES)
    list(TRANSFORM _vl_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _src)
  else()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  endif()
  foreach(_file ${_vl_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
  endforeach()
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vorn_${_name} STATIC ${_src})
  target_include_directories(vorn_${_name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vorn_${_name} PUBLIC ${_vl_LINKS} ${_vl_UNPARSED_ARGUMENTS})
endfunction()
