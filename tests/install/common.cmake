# Helpers of the install test scripts (cmake -P). SETTINGS names the build's settings file.
include(${SETTINGS})

# Runs a command; on failure prints its output and fails the test.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Builds the consumer in <dir> against the meshpanel found under <prefix>, and runs it.
#   build_consumer(<dir> <prefix> <package|pkg-config> [DIAGNOSTICS])
function(build_consumer dir prefix via)
  cmake_parse_arguments(C "DIAGNOSTICS" "" "" ${ARGN})
  file(REMOVE_RECURSE ${dir})
  set(options -DCMAKE_PREFIX_PATH=${prefix} -DMESHPANEL_VIA=${via})
  if(C_DIAGNOSTICS)
    list(APPEND options -DWITH_DIAGNOSTICS=ON)
  endif()
  # Only the prefix's .pc files and, for a 32-bit build, the 32-bit system ones.
  # The multiarch folder first: a system prefix is too large to search.
  set(pc_dir ${prefix}/lib/${LIBRARY_ARCHITECTURE}/pkgconfig)
  if(NOT LIBRARY_ARCHITECTURE OR NOT EXISTS ${pc_dir}/meshpanel.pc)
    file(GLOB_RECURSE pc_files ${prefix}/meshpanel.pc)
    list(GET pc_files 0 pc_file)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  endif()
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  if(LIBRARY_ARCHITECTURE)
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig")
  endif()
  run("configuring the consumer (${via})" ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${dir}
      -G ${GENERATOR} ${FORWARD_OPTIONS} ${options})
  message(STATUS "${run_output}")
  run("building the consumer (${via})" ${CMAKE_COMMAND} --build ${dir})
  run("running the consumer (${via})" ${dir}/consumer)
  message(STATUS "consumer (${via}): ${run_output}")
endfunction()
