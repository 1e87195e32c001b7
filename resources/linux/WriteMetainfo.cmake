# Writes the AppStream metainfo (cmake -P): TEMPLATE with @ZMR_APP_ID@ and @ZMR_SCREENSHOTS@
# filled in, to OUTPUT. The screenshots are the README's pictures under docs/screenshots/
# ("![caption](docs/screenshots/NAME.png)"), in the README's order, captioned with their alt
# text and addressed under SCREENSHOT_BASE_URL, the https address that the README's paths
# are relative to. AppStream takes only web addresses for screenshots: without a base
# address the metainfo lists none.
foreach(required TEMPLATE OUTPUT README ZMR_APP_ID)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "WriteMetainfo.cmake: ${required} is not set")
  endif()
endforeach()

# CMake lists are split at ";": the text carries it as a unit separator until the end.
string(ASCII 31 semicolon)

function(xml_escaped text result)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(ZMR_SCREENSHOTS "")
if(SCREENSHOT_BASE_URL)
  if(NOT SCREENSHOT_BASE_URL MATCHES "^https://[^/]")
    message(FATAL_ERROR "The screenshots' base address must start with https://, not \"${SCREENSHOT_BASE_URL}\"")
  endif()
  string(REGEX REPLACE "/+$" "" base "${SCREENSHOT_BASE_URL}")
  xml_escaped("${base}" base)
  file(READ "${README}" readme)
  xml_escaped("${readme}" readme)
  string(REGEX MATCHALL "!\\[[^]\n]*\\]\\(docs/screenshots/[^)\n ]+\\)" pictures "${readme}")
  set(type " type=\"default\"")
  foreach(picture IN LISTS pictures)
    string(REGEX REPLACE "^!\\[([^]]*)\\]\\(([^)]+)\\)$" "\\1" caption "${picture}")
    string(REGEX REPLACE "^!\\[([^]]*)\\]\\(([^)]+)\\)$" "\\2" path "${picture}")
    string(APPEND ZMR_SCREENSHOTS
      "    <screenshot${type}>\n"
      "      <caption>${caption}</caption>\n"
      "      <image>${base}/${path}</image>\n"
      "    </screenshot>\n")
    set(type "")
  endforeach()
  if(ZMR_SCREENSHOTS)
    string(REPLACE "${semicolon}" "&#59;" ZMR_SCREENSHOTS "${ZMR_SCREENSHOTS}")
    set(ZMR_SCREENSHOTS "  <screenshots>\n${ZMR_SCREENSHOTS}  </screenshots>\n")
  endif()
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
