# The libraries use each other one way: runtime, platform and toolkit below the object
# model (dom/), then the XML input layer (xml/), XPath (xpath/) and the document service
# (docservice/). A file that includes from a folder above its own fails this check.
#
# cmake -DROOT=<repository> -P check_includes.cmake

set(rules
  "runtime:dom|xml|xpath|docservice"
  "platform:dom|xml|xpath|docservice"
  "toolkit:dom|xml|xpath|docservice"
  "dom:xml|xpath|docservice"
  "xml:xpath|docservice"
  "xpath:docservice")

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 above)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.inc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${above})/")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH name "${ROOT}" "${source}")
      string(APPEND violations "\n  ${name}: ${line}")
    endforeach()
  endforeach()
endforeach()

# The XML input layer keeps its sources in one folder per concept (codecs/, input/, ...).
file(GLOB loose "${ROOT}/xml/*.h" "${ROOT}/xml/*.cpp" "${ROOT}/xml/*.inc")
foreach(source IN LISTS loose)
  file(RELATIVE_PATH name "${ROOT}" "${source}")
  string(APPEND violations "\n  ${name}: outside the concept folders of xml/")
endforeach()

if(violations)
  message(FATAL_ERROR "Layers broken:${violations}")
endif()
