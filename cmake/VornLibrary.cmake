# vorn_library(<folder>): a static library vorn_<folder> from every .cpp of the
# folder (main.cpp excepted). Sources are globbed so that a new file needs no
# edit here; CONFIGURE_DEPENDS re-globs on every build.
function(vorn_library folder)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(NOT _src)
    set(_src ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vorn_${folder} STATIC ${_src})
  target_include_directories(vorn_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vorn_${folder} PUBLIC ${ARGN})
endfunction()
