# The consumer against the prefix of install_prefix.cmake: -DNAME -DVIA [-DDIAGNOSTICS=ON].
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(extra)
if(DIAGNOSTICS)
  set(extra DIAGNOSTICS)
endif()
build_consumer(${WORK_DIR}/${NAME} ${WORK_DIR}/prefix ${VIA} ${extra})
