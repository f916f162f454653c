# cmake -DBUILD_DIR=<build> -P meshpanel_uninstall.cmake (the uninstall target)
# Removes every file that this build's last install wrote (install_manifest.txt, and the
# per-component manifests of cmake --install --component), under DESTDIR when it is set,
# then the folders of meshpanel's own that it leaves empty (include/meshpanel,
# lib/cmake/meshpanel). Shared folders such as lib/pkgconfig stay, empty or not.
file(GLOB manifests ${BUILD_DIR}/install_manifest*.txt)
if(NOT manifests)
  message(FATAL_ERROR "nothing to uninstall: ${BUILD_DIR}/install_manifest.txt is missing "
                      "(this build was not installed)")
endif()
set(files)
foreach(manifest IN LISTS manifests)
  file(STRINGS ${manifest} listed)
  list(APPEND files ${listed})
endforeach()
list(REMOVE_DUPLICATES files)

set(removed 0)
set(folders)
foreach(installed IN LISTS files)
  set(path "$ENV{DESTDIR}${installed}")
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    continue()
  endif()
  file(REMOVE "${path}")
  math(EXPR removed "${removed} + 1")
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# Deepest first, so that a parent is looked at once its children are gone.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/meshpanel(/|$)")
    file(GLOB left "${folder}/*")
    if(left OR NOT IS_DIRECTORY "${folder}")
      break()
    endif()
    # Empty, as just seen: the recursive form removes the folder alone.
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(LENGTH files listed_count)
message(STATUS "uninstalled ${removed} of the ${listed_count} files installed")
