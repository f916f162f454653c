# The libraries built shared, installed into a prefix of their own, and the build removed:
# the consumer, through the CMake package with nothing but its run path, and through
# pkg-config, loads every meshpanel library from the prefix.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(work ${WORK_DIR}/shared)
file(REMOVE_RECURSE ${work})
run("configuring the shared libraries" ${CMAKE_COMMAND} -S ${MESHPANEL_SOURCE} -B ${work}/build
    -G ${GENERATOR} ${FORWARD_OPTIONS} -DBUILD_SHARED_LIBS=ON -DMESHPANEL_INSTALL=ON
    -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF -DMESHPANEL_BUILD_EXAMPLES=OFF
    -DMESHPANEL_BUILD_BENCH=OFF)
run("building the shared libraries" ${CMAKE_COMMAND} --build ${work}/build -j 2)
run("cmake --install" ${CMAKE_COMMAND} --install ${work}/build --prefix ${work}/prefix)
file(REMOVE_RECURSE ${work}/build)
build_consumer(${work}/consumer-package ${work}/prefix package SHARED)
build_consumer(${work}/consumer-pkg-config ${work}/prefix pkg-config SHARED)
if(HAVE_DIAGNOSTICS)
  build_consumer(${work}/consumer-diagnostics ${work}/prefix package DIAGNOSTICS SHARED)
endif()
