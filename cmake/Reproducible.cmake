# The same commit builds the same bytes wherever and whenever it is built: nothing that is
# shipped depends on the moment of the build or of the checkout, on the folders of the source
# and the build, or on the builder's umask. tests/install/tst_reproducible.cpp builds the
# Debian package twice and compares the two.

# ZMR_SOURCE_DATE_EPOCH, in seconds since 1970, stands for "now" wherever a time goes into what
# is built: the file times the resource compiler stores with each resource, the changelog's
# date and the times of the files in the Debian package. It is SOURCE_DATE_EPOCH when that is
# set (as Debian's package builders set it); otherwise the time of the commit checked out;
# outside a git checkout, the modification time of the top CMakeLists.txt, which is the
# commit's time in a tree unpacked from `git archive`.
set(ZMR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT ZMR_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  if(NOT ZMR_SOURCE_DATE_EPOCH STREQUAL "")
    message(WARNING "SOURCE_DATE_EPOCH=\"${ZMR_SOURCE_DATE_EPOCH}\" is no number of seconds: ignored")
  endif()
  set(ZMR_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only this project's own checkout counts, not a repository the tree happens to lie in.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE gitTop OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      file(REAL_PATH "${gitTop}" gitTop)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" sourceTop)
    endif()
    if(NOT failed AND gitTop STREQUAL sourceTop)
      execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND commitTime MATCHES "^[0-9]+$")
        set(ZMR_SOURCE_DATE_EPOCH "${commitTime}")
      endif()
      # A new commit or another one checked out moves HEAD, which git notes in HEAD's log:
      # the build configures itself again and takes the new commit's time.
      foreach(gitFile logs/HEAD HEAD)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path "${gitFile}"
          WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
          OUTPUT_VARIABLE gitPath OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed)
          get_filename_component(gitPath "${gitPath}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
          if(EXISTS "${gitPath}")
            set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${gitPath}")
          endif()
        endif()
      endforeach()
    endif()
  endif()
  if(ZMR_SOURCE_DATE_EPOCH STREQUAL "")
    file(TIMESTAMP "${PROJECT_SOURCE_DIR}/CMakeLists.txt" ZMR_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()

# zmr_source_date(FORMAT RESULT): ZMR_SOURCE_DATE_EPOCH in UTC, as string(TIMESTAMP) formats it.
function(zmr_source_date format result)
  set(ENV{SOURCE_DATE_EPOCH} "${ZMR_SOURCE_DATE_EPOCH}")
  string(TIMESTAMP date "${format}" UTC)
  set(${result} "${date}" PARENT_SCOPE)
endfunction()

# Every command the build runs besides the compiler and the linker sees that time: Qt's
# resource compiler stores it in place of each resource file's modification time (which is
# the moment of the checkout). Ninja runs a command again when its command line changes, so
# a new commit's time reaches the generated files.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
  "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=${ZMR_SOURCE_DATE_EPOCH}")

# No folder of the source or of the build in the objects: file names in the debug information
# and in __FILE__ start at "./", the top of the tree (for the build folder's generated files,
# the top of the build folder). GCC takes the last mapping that fits and clang the longest,
# so a build folder inside the source folder is mapped by its own.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
