# The consumer against the prefix of install_prefix.cmake, or -DPREFIX; the libraries
# there are shared when this build's are, or as -DSHARED says:
#   -DNAME -DVIA [-DDIAGNOSTICS=ON] [-DPREFIX=/usr] [-DSHARED=ON|OFF]
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(extra)
if(DIAGNOSTICS)
  set(extra DIAGNOSTICS)
endif()
if(NOT DEFINED SHARED)
  set(SHARED ${SHARED_LIBRARIES})
endif()
if(SHARED)
  list(APPEND extra SHARED)
endif()
if(NOT PREFIX)
  set(PREFIX ${WORK_DIR}/prefix)
endif()
build_consumer(${WORK_DIR}/${NAME} ${PREFIX} ${VIA} ${extra})
