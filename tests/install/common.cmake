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
# SHARED: meshpanel there is shared, and the consumer must load it from <prefix>; otherwise
# it is static, and the consumer must need no meshpanel library at run time.
# UNPACKED: the prefix is a package's /usr unpacked elsewhere.
#   build_consumer(<dir> <prefix> <package|pkg-config> [DIAGNOSTICS] [SHARED [UNPACKED]])
function(build_consumer dir prefix via)
  cmake_parse_arguments(C "DIAGNOSTICS;SHARED;UNPACKED" "" "" ${ARGN})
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
  # pkg-config gives -L and -l alone, so the dynamic linker learns the folder from the
  # environment, as it would from a user's; CMake's imported targets give a run path.
  # Libraries unpacked from the packages, made for /usr, have no run path of their own to
  # find each other: the environment names the folder there too, as for a user's dpkg -x.
  get_filename_component(lib_dir "${pc_dir}" DIRECTORY)
  if(C_SHARED AND NOT prefix STREQUAL "/usr" AND (via STREQUAL "pkg-config" OR C_UNPACKED))
    set(ENV{LD_LIBRARY_PATH} "${lib_dir}")
  endif()
  check_meshpanel_loaded_from(${dir}/consumer "${lib_dir}" ${C_SHARED})
  run("running the consumer (${via})" ${dir}/consumer)
  message(STATUS "consumer (${via}): ${run_output}")
  unset(ENV{LD_LIBRARY_PATH})
endfunction()

# Fails unless <program> loads every meshpanel library it needs, directly or through
# another, from <lib_dir> (compared through symbolic links: /lib and /usr/lib may be one
# folder), and needs at least one when <shared> is true and none when it is false.
function(check_meshpanel_loaded_from program lib_dir shared)
  run("readelf -d ${program}" readelf -d ${program})
  string(REGEX MATCHALL "\\[libmeshpanel_[a-z]+\\.so[.0-9]*\\]" needed "${run_output}")
  if(NOT shared)
    if(needed)
      message(FATAL_ERROR "${program} links meshpanel statically, yet needs ${needed}")
    endif()
    return()
  endif()
  if(NOT needed)
    message(FATAL_ERROR "${program} needs no shared meshpanel library:\n${run_output}")
  endif()
  run("ldd ${program}" ldd ${program})
  string(REGEX MATCHALL "libmeshpanel_[a-z]+\\.so[.0-9]* => [^ \n]+" loaded "${run_output}")
  foreach(name IN LISTS needed)
    string(REGEX REPLACE "[][]" "" name "${name}")
    string(REPLACE "." "\\." name "${name}")
    if(NOT loaded MATCHES "(^|;)${name} => ")
      message(FATAL_ERROR "${program} does not find ${name}:\n${run_output}")
    endif()
  endforeach()
  get_filename_component(real_lib_dir "${lib_dir}" REALPATH)
  foreach(line IN LISTS loaded)
    string(REGEX REPLACE ".* => " "" path "${line}")
    get_filename_component(real_path "${path}" REALPATH)
    get_filename_component(real_dir "${real_path}" DIRECTORY)
    if(NOT real_dir STREQUAL real_lib_dir)
      message(FATAL_ERROR "${program} loads ${path}, not from ${lib_dir}:\n${run_output}")
    endif()
  endforeach()
  message(STATUS "${program} loads from ${lib_dir}: ${loaded}")
endfunction()
