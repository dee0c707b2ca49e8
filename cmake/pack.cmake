# Run by CPack on the tree it has installed (CPACK_EXTERNAL_PACKAGE_SCRIPT in CMakeLists.txt):
# packs it so that the same tree gives the same bytes whoever packs it and on any file system.
# Each folder's entries come by name, whatever order the file system lists them in, and every
# entry is dated SOURCE_DATE_EPOCH, where the package preset sets it.
set(package "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}")
if(CPACK_SYSTEM_NAME STREQUAL "win32")
  # The files at the top of the tree, which file(GLOB) lists by name, zipped by CMake. It dates
  # them by SOURCE_DATE_EPOCH in local time, UTC by the preset's TZ, and records the packer as
  # their owner: root under fakeroot.
  string(APPEND package .zip)
  file(GLOB files RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${files}
    WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
else()
  # The top folder, packed by GNU tar. Root owns every entry, and every folder is rwxr-xr-x
  # whatever the packer's umask, so that a tarball unpacked by root leaves folders that every
  # user can enter.
  string(APPEND package .tar.gz)
  cmake_path(GET CPACK_PACKAGING_INSTALL_PREFIX FILENAME top)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(dated --mtime=@$ENV{SOURCE_DATE_EPOCH})
  endif()
  execute_process(
    COMMAND tar --create --format=ustar --sort=name --owner=root:0 --group=root:0 ${dated}
      --mode=go-w,a+rX --directory=${CPACK_TEMPORARY_DIRECTORY} ${top}
    COMMAND gzip --no-name --best
    OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${package}")
