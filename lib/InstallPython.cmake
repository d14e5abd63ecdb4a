# Run by `cmake --install`: installs python/dorvel where the interpreter
# finds it for this prefix, and writes dorvel/_location.py, the library's
# folder relative to the package's, so that the package loads the library
# of its own install.
set(python "$ENV{PYTHON}")
if(python STREQUAL "")
  set(python "${DORVEL_FOUND_PYTHON}")
endif()
if(python STREQUAL "" OR python MATCHES "-NOTFOUND$")
  message(STATUS "No Python interpreter (set PYTHON=...): the Python package is not installed")
  return()
endif()

set(layout_args "${CMAKE_INSTALL_PREFIX}")
if(DORVEL_FOR_WINDOWS)
  list(APPEND layout_args windows)
endif()
execute_process(
  COMMAND "${python}" "${DORVEL_ROOT}/cmake/python_install_dir.py" ${layout_args}
  OUTPUT_VARIABLE site_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR site_dir STREQUAL "")
  message(FATAL_ERROR "${python} could not say where its packages go (status ${failed})")
endif()

set(package_dir "${CMAKE_INSTALL_PREFIX}/${site_dir}/dorvel")
file(INSTALL "${DORVEL_ROOT}/python/dorvel" DESTINATION "${CMAKE_INSTALL_PREFIX}/${site_dir}"
     PATTERN __pycache__ EXCLUDE PATTERN _location.py EXCLUDE)
file(RELATIVE_PATH library_from_package "${package_dir}"
     "${CMAKE_INSTALL_PREFIX}/${DORVEL_LIBRARY_DIR}")
set(location "${package_dir}/_location.py")
message(STATUS "Installing: $ENV{DESTDIR}${location}")
file(WRITE "$ENV{DESTDIR}${location}"
     "# Written by the install: the folder of the library, from this package's.\n"
     "LIBRARY_DIR = \"${library_from_package}\"\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${location}")

# An interpreter that would not import the package from there (a pyenv
# python3 under /usr/local has a site folder of its own) is told so.
if(NOT DORVEL_FOR_WINDOWS)
  execute_process(
    COMMAND "${python}" "${DORVEL_ROOT}/cmake/python_install_dir.py" "${CMAKE_INSTALL_PREFIX}" check
    OUTPUT_VARIABLE not_found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT not_found STREQUAL "")
    message(WARNING "${not_found}")
  endif()
endif()
