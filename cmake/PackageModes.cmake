# Run by cpack (CPACK_PRE_BUILD_SCRIPTS and CPACK_POST_BUILD_SCRIPTS): the Debian package's
# permissions do not depend on the umask of whoever runs cpack. cpack archives the folders it
# staged and the archives it wrote with their permissions on the disk, which the umask has
# masked (a umask of 077 gives drwx------ folders in the package and -rw------- members of
# the .deb). The files themselves are installed with fixed permissions.

if(NOT DEFINED CPACK_PACKAGE_FILES)
  # Before the package is made: the staged folders are drwxr-xr-x.
  file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  return()
endif()

# After: each member of the .deb (an ar archive) is -rw-r--r--. A member's header is 60
# characters: name (16), time (12), owner (6), group (6), mode (8, octal), size (10) and "`\n";
# its data follows, padded to an even length. The mode is rewritten in place, same width.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is no ar archive")
  endif()
  file(SIZE "${package}" packageSize)
  set(offset 8)
  while(offset LESS packageSize)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 memberSize)
    string(STRIP "${memberSize}" memberSize)
    if(NOT memberSize MATCHES "^[0-9]+$" OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    math(EXPR modeOffset "${offset} + 40")
    execute_process(
      COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
        sh "${package}" "${modeOffset}"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${package}: cannot set the mode of the member at byte ${offset}")
    endif()
    math(EXPR offset "${offset} + 60 + ${memberSize} + ${memberSize} % 2")
  endwhile()
endforeach()
