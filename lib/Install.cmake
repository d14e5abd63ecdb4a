# `cmake --install`: the header, both libraries, the CMake package
# (find_package(dorvel 1 CONFIG) gives dorvel::dorvel and
# dorvel::dorvel_static), dorvel.pc for pkg-config, and the Python binding.
include(CMakePackageConfigHelpers)

set(DORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/dorvel)

set(dorvel_installed dorvel_archive)
if(TARGET dorvel_shared)
  list(APPEND dorvel_installed dorvel_shared)
endif()
install(TARGETS ${dorvel_installed} EXPORT dorvelTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/dorvel/dorvel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/dorvel)

install(EXPORT dorvelTargets NAMESPACE dorvel:: DESTINATION ${DORVEL_CMAKE_DIR})
configure_package_config_file(dorvelConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/dorvelConfig.cmake
  INSTALL_DESTINATION ${DORVEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/dorvelConfigVersion.cmake
  VERSION ${DORVEL_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dorvelConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/dorvelConfigVersion.cmake
        DESTINATION ${DORVEL_CMAKE_DIR})

# pkg-config: paths relative to the .pc file's own place, so that an
# installed tree can be moved.
file(RELATIVE_PATH DORVEL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
set(DORVEL_PC_PRIVATE_LIBS "")
if(NOT WIN32)
  # What the archive needs beside itself, for pkg-config --static.
  set(DORVEL_PC_PRIVATE_LIBS "-lstdc++ -lm -lpthread")
endif()
configure_file(dorvel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/dorvel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dorvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Python package, into the purelib folder that the chosen interpreter
# looks in for the install's prefix (cmake/python_install_dir.py; the
# interpreter is $PYTHON at install time, else the one found here), with a
# note of where the library lies from there (bin/ on Windows, lib/ else).
if(NOT EMSCRIPTEN)
  find_program(DORVEL_INSTALL_PYTHON NAMES python3 python
               DOC "The Python interpreter whose layout the install follows")
  if(WIN32)
    set(dorvel_library_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(dorvel_library_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(CODE "set(DORVEL_ROOT \"${dorvel_root}\")
set(DORVEL_FOUND_PYTHON \"${DORVEL_INSTALL_PYTHON}\")
set(DORVEL_LIBRARY_DIR \"${dorvel_library_dir}\")
set(DORVEL_FOR_WINDOWS \"${WIN32}\")")
  install(SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/InstallPython.cmake)
endif()
