# cpack -G DEB: a Debian package of the installed tree. Its dependencies are the shared
# libraries of the binaries (dpkg-shlibdeps) and the packages of what the window loads at run
# time: Qt's platform and SVG plugins, Qt's Russian translation and the fonts it draws with.

# The Debian package that holds `file` on this machine, or nothing where none does.
function(zmr_debian_package_of file result)
  set(${result} "" PARENT_SCOPE)
  find_program(ZMR_DPKG_QUERY dpkg-query)
  if(NOT ZMR_DPKG_QUERY OR NOT EXISTS "${file}")
    return()
  endif()
  execute_process(COMMAND "${ZMR_DPKG_QUERY}" -S "${file}"
    OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  # "libqt6gui6:amd64: /usr/lib/...": the first package named, without its architecture.
  if(NOT failed AND owner MATCHES "^([^:, ]+)")
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# Where the plugins live differs between releases (Debian 12 keeps the X11 platform plugin
# in libqt6gui6 and the SVG plugins in libqt6svg6), so ask which package holds each one.
set(zmrRuntimeDepends "")
foreach(plugin QXcbIntegrationPlugin QSvgIconPlugin QSvgPlugin)
  find_package(Qt6${plugin} CONFIG QUIET PATHS "${Qt6Gui_DIR}" NO_DEFAULT_PATH)
  if(NOT TARGET Qt6::${plugin})
    message(WARNING "Qt's ${plugin} is not found: the Debian package will not depend on it")
    continue()
  endif()
  get_target_property(pluginFile Qt6::${plugin} LOCATION)
  zmr_debian_package_of("${pluginFile}" owner)
  if(owner)
    list(APPEND zmrRuntimeDepends "${owner}")
  else()
    message(WARNING "No Debian package holds ${pluginFile}: the Debian package will not depend on it")
  endif()
endforeach()
# qtbase_ru.qm; the fonts that stand in for the layout's MS Sans Serif, Times New Roman and
# Courier New (Liberation), Comic Sans MS (Comic Neue), and the default face (DejaVu Sans).
list(APPEND zmrRuntimeDepends qt6-translations-l10n fonts-liberation2 fonts-comic-neue fonts-dejavu-core)
list(REMOVE_DUPLICATES zmrRuntimeDepends)
list(JOIN zmrRuntimeDepends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_PACKAGE_NAME "zmrcreator")
set(CPACK_PACKAGE_VENDOR "Korvel")
set(CPACK_PACKAGE_CONTACT "Korvel ZMR Creator developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assemble picture packages (.zmr) from picture-patch files (.wlt)")
set(CPACK_PACKAGE_DESCRIPTION
  "Korvel® ZMR Creator is a desktop tool with a Russian interface that assembles picture packages: start an empty package, add picture-patch files (.wlt), set each picture's number and activity and the package's author, version and activity, and write one package file (.zmr). zmrpack builds and lists packages from the command line.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
