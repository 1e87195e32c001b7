# cpack -G DEB: a Debian package of the installed tree. Its dependencies are the shared
# libraries of the binaries (dpkg-shlibdeps) and the packages of what the window loads at run
# time: Qt's platform plugin, Qt's SVG plugins (the desktop's icon theme in the file dialogs
# may be SVG; the program's own pictures are built in as pixels), Qt's Russian translation and
# the fonts it draws with.

# Where the plugins live differs between releases (Debian 12 keeps the X11 platform plugin
# in libqt6gui6 and the SVG plugins in libqt6svg6), so dpkg is asked which package holds each
# one. Off Debian there is no Debian package to make, and nothing to ask.
set(zmrRuntimeDepends "")
find_program(ZMR_DPKG_QUERY dpkg-query)

# The Debian package that holds the file of the imported target, or "" when none does.
function(zmr_debian_package_of target result)
  set(owner "")
  if(TARGET ${target})
    get_target_property(file ${target} LOCATION)
    execute_process(COMMAND "${ZMR_DPKG_QUERY}" -S "${file}"
      OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
    # "libqt6gui6:amd64: /usr/lib/...": the first package named, without its architecture.
    if(failed OR NOT owner MATCHES "^([^:, ]+)")
      set(owner "")
    else()
      set(owner "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${result} "${owner}" PARENT_SCOPE)
endfunction()

if(ZMR_DPKG_QUERY)
  foreach(plugin QXcbIntegrationPlugin QSvgIconPlugin QSvgPlugin)
    find_package(Qt6${plugin} CONFIG QUIET PATHS "${Qt6Gui_DIR}" NO_DEFAULT_PATH)
    zmr_debian_package_of(Qt6::${plugin} owner)
    if(owner)
      list(APPEND zmrRuntimeDepends "${owner}")
    else()
      message(WARNING "No Debian package holds Qt's ${plugin}: the Debian package will not depend on it")
    endif()
  endforeach()
  # dpkg-shlibdeps names the packages of the Qt libraries the programs link, with the lowest
  # version they need; a plugin that lives in one of them must not name it a second time.
  foreach(library Core Gui Widgets)
    zmr_debian_package_of(Qt6::${library} owner)
    if(owner)
      list(REMOVE_ITEM zmrRuntimeDepends "${owner}")
    endif()
  endforeach()
endif()
# qtbase_ru.qm; the fonts that stand in for the layout's MS Sans Serif, Times New Roman and
# Courier New (Liberation), Comic Sans MS (Comic Neue), and the default face (DejaVu Sans).
list(APPEND zmrRuntimeDepends qt6-translations-l10n fonts-liberation2 fonts-comic-neue fonts-dejavu-core)
list(REMOVE_DUPLICATES zmrRuntimeDepends)
list(JOIN zmrRuntimeDepends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's Wayland platform plugin lets the window run natively under a Wayland compositor; without
# it Qt falls back to X11 (XWayland), so it is recommended, not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

set(CPACK_PACKAGE_NAME "${ZMR_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "${ZMR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemble picture packages (.zmr) from picture-patch files (.wlt)")
# Lines of at most 80 characters, as Debian's tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Korvel® ZMR Creator is a desktop tool with a Russian interface that assembles"
  "picture packages: start an empty package, add picture-patch files (.wlt), set"
  "each picture's number and activity and the package's author, version and"
  "activity, and write one package file (.zmr)."
  "The command-line companion zmrpack builds, lists and extracts packages for"
  "scripts: extract writes a package's pictures as patch files with a JSON"
  "manifest, from which build makes the same package again.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The same package from the same commit (cmake/Reproducible.cmake): cpack dates the files in the
# package's archives with SOURCE_DATE_EPOCH as it finds it when it runs, which the file it
# includes then sets to the commit's time; cmake/PackageModes.cmake makes the permissions of
# what it archives independent of the umask.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackSourceDate.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}"
  CONTENT "set(ENV{SOURCE_DATE_EPOCH} \"@ZMR_SOURCE_DATE_EPOCH@\")\n" @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageModes.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageModes.cmake")
include(CPack)
