# The consumer against the prefix of install_prefix.cmake, or -DPREFIX:
#   -DNAME -DVIA [-DDIAGNOSTICS=ON] [-DPREFIX=/usr]
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(extra)
if(DIAGNOSTICS)
  set(extra DIAGNOSTICS)
endif()
if(NOT PREFIX)
  set(PREFIX ${WORK_DIR}/prefix)
endif()
build_consumer(${WORK_DIR}/${NAME} ${PREFIX} ${VIA} ${extra})
