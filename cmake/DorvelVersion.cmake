# DORVEL_VERSION (MAJOR.MINOR.PATCH) and DORVEL_VERSION_MAJOR, read from the
# C header: the one place that the library, the Python package and the
# JavaScript module take their version from.
get_filename_component(dorvel_version_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
file(STRINGS ${dorvel_version_root}/lib/include/dorvel/dorvel.h dorvel_version_line
     REGEX "^#define DORVEL_VERSION_STRING \"[0-9.]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" DORVEL_VERSION "${dorvel_version_line}")
string(REGEX MATCH "^[0-9]+" DORVEL_VERSION_MAJOR "${DORVEL_VERSION}")
if(NOT DORVEL_VERSION)
  message(FATAL_ERROR "No DORVEL_VERSION_STRING in lib/include/dorvel/dorvel.h")
endif()
