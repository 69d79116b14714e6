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

# vorn_module(<name> SOURCES <file>... [LINKS <library>...])
# A loadable module vorn_<name>.so, built beside the program (where the
# program looks for it first) and installed to VORN_MODULE_DIR, in the install
# component <name> (the Debian package vorn-<name>, cmake/Packaging.cmake).
# Only its entry symbol is exported. VORN_MODULES lists the modules, so that the
# program, the tests and the benchmarks can depend on them.
function(vorn_module name)
  cmake_parse_arguments(PARSE_ARGV 1 _vm "" "" "SOURCES;LINKS")
  list(TRANSFORM _vm_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _src)
  add_library(vorn_${name} MODULE ${_src})
  target_include_directories(vorn_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(vorn_${name} PRIVATE ${_vm_LINKS})
  set_target_properties(vorn_${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS vorn_${name} LIBRARY DESTINATION ${VORN_MODULE_DIR} COMPONENT ${name})
  set_property(GLOBAL APPEND PROPERTY VORN_MODULES vorn_${name})
endfunction()
