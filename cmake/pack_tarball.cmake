# Run by CPack on the tree it has installed (CPACK_EXTERNAL_PACKAGE_SCRIPT in CMakeLists.txt):
# packs the tarball with GNU tar, so that the same tree gives the same bytes whoever packs it and
# on any file system. Each folder's entries come by name, whatever order the file system lists
# them in; root owns every entry; every folder is rwxr-xr-x whatever the packer's umask, so that
# a tarball unpacked by root leaves folders that every user can enter; and every entry is dated
# SOURCE_DATE_EPOCH, where the package preset sets it.
cmake_path(GET CPACK_PACKAGING_INSTALL_PREFIX FILENAME top)
set(tarball "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.tar.gz")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(dated --mtime=@$ENV{SOURCE_DATE_EPOCH})
endif()
execute_process(
  COMMAND tar --create --format=ustar --sort=name --owner=root:0 --group=root:0 ${dated}
    --mode=go-w,a+rX --directory=${CPACK_TEMPORARY_DIRECTORY} ${top}
  COMMAND gzip --no-name --best
  OUTPUT_FILE "${tarball}" COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES "${tarball}")
