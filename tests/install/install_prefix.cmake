# cmake --install of the build into a fresh prefix.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
foreach(f include/meshpanel/polyline/polyline.h include/meshpanel/holder/vertex_sink.h
          include/meshpanel/geometry/point.h)
  if(NOT EXISTS ${WORK_DIR}/prefix/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# What only the library and its tests include stays behind.
file(GLOB_RECURSE installed ${WORK_DIR}/prefix/include/meshpanel/*)
list(FILTER installed INCLUDE REGEX "/detail/")
if(installed)
  message(FATAL_ERROR "installed, though only the library and its tests include it: ${installed}")
endif()
