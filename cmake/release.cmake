# Makes the release from clean builds of the commit checked out, in build/release: the static
# Linux programs sudoku-<version>-linux-x86_64.tar.gz and sudoku-<version>-linux-aarch64.tar.gz,
# the Windows executable and its manual page sudoku-<version>-win32.zip, their SHA256SUMS, and
# sudoku-<version>.buildinfo, which says what made them. Each package is made by a workflow
# preset, whose date for every file is the program's own; under fakeroot, for the zip to be
# root's whoever packs, as tar makes the tarballs. The same commit built with the same Debian
# packages gives the same bytes.
#
#   cmake -P cmake/release.cmake

cmake_minimum_required(VERSION 3.25)
# The linux-x86_64 preset builds for the machine it runs on: elsewhere it would make a second
# program for that machine, and one Linux package would overwrite the other.
cmake_host_system_information(RESULT host QUERY OS_PLATFORM)
if(NOT host STREQUAL "x86_64")
  message(FATAL_ERROR "A release is made on an x86-64 machine, not on ${host}.")
endif()
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH source_dir)
set(release_dir "${source_dir}/build/release")

# The programs that make the release and that a machine may lack, each after the Debian package
# that holds it, looked for before anything is built, so that one message names all it lacks.
# CMake itself, and tar, gzip and dpkg, which Debian holds essential, are on every machine that
# runs this. The packages of all but dpkg, which only reads what is installed, and those they
# need, are the record of what made the release.
set(tools
  git git
  fakeroot fakeroot
  ninja-build ninja
  g++ g++
  g++-aarch64-linux-gnu aarch64-linux-gnu-g++
  g++-mingw-w64-i686 i686-w64-mingw32-g++
  mandoc mandoc
  python3 python3)
set(makers cmake tar gzip)
set(missing "")
while(tools)
  list(POP_FRONT tools package program)
  unset(found)
  find_program(found ${program} NO_CACHE)
  if(NOT found)
    list(APPEND missing ${package})
  endif()
  list(APPEND makers ${package})
endwhile()
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "A release needs Debian packages that this machine lacks: "
    "apt-get install ${missing}")
endif()

# The packages are those of the commit: a change to a tracked file, staged or not, stops the
# release. What git ignores, build/ above all, does not.
execute_process(
  COMMAND git status --short --untracked-files=no
  WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE status
  OUTPUT_VARIABLE changed ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "A release is made from a git checkout: ${error}")
elseif(changed)
  string(REPLACE "\n" "\n  " changed "${changed}")
  message(FATAL_ERROR "A release is made of a commit, but these tracked files have changes; "
    "commit them or undo them:\n  ${changed}")
endif()

file(REMOVE_RECURSE "${release_dir}")
foreach(platform IN ITEMS linux-x86_64 linux-aarch64 win32)
  execute_process(
    COMMAND fakeroot "${CMAKE_COMMAND}" --workflow --preset release-${platform} --fresh
    WORKING_DIRECTORY "${source_dir}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# CPack's staging folder, and the notes on each package that it writes beside it.
file(REMOVE_RECURSE "${release_dir}/_CPack_Packages")
file(GLOB notes "${release_dir}/*.json")
file(REMOVE ${notes})

file(GLOB packages RELATIVE "${release_dir}" "${release_dir}/sudoku-*")
set(sums "")
foreach(package IN LISTS packages)
  file(SHA256 "${release_dir}/${package}" sum)
  string(APPEND sums "${sum}  ${package}\n")
endforeach()
file(WRITE "${release_dir}/SHA256SUMS" "${sums}")
# The version, as the builds took it from CMakeLists.txt, names the record.
file(STRINGS "${source_dir}/build/linux-x86_64/CMakeCache.txt" version
  REGEX "^CMAKE_PROJECT_VERSION:")
string(REGEX REPLACE "^.*=" "" version "${version}")
execute_process(
  COMMAND python3 "${CMAKE_CURRENT_LIST_DIR}/buildinfo.py" "${release_dir}" ${version} ${makers}
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Release in ${release_dir}:\n${sums}")
