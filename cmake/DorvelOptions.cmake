# The build settings that the main tree, the fuzz tree (fuzz/) and the
# page's tree (web/) share: the language, the evaluation rules of every
# double, the warnings, the visibility of symbols and the switches of the
# runtime.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Every double the solver computes follows its written evaluation order:
# no contraction into fused multiply-adds, no fast-math regrouping.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)

# No folder of the build machine in what is built (assertion texts,
# __FILE__): the same sources give the same bytes wherever they are built.
get_filename_component(dorvel_source_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
add_compile_options(-ffile-prefix-map=${dorvel_source_root}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
# Nor the time of the link: the linker of Windows programs stamps each .exe
# and .dll with it unless told not to.
if(WIN32 AND NOT MSVC)
  add_link_options(LINKER:--no-insert-timestamp)
endif()

option(DORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The runtime's services answer the shapes that loops keep passing them on
# short paths of their own; OFF sends every call down the general paths, so
# that the tests and fuzzers check those on every input.
option(DORVEL_SHORT_PATHS "Let the runtime's services take their short paths" ON)

# The runtime checks, whenever a service returns, that the list stamp of
# its result is one that the tensor's type and shape call for, and ends the
# process when it is not. On in Debug and sanitizer builds.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR DORVEL_SANITIZE)
  set(dorvel_check_stamps_default ON)
else()
  set(dorvel_check_stamps_default OFF)
endif()
option(DORVEL_CHECK_STAMPS "Check the runtime's list stamps when each service returns"
       ${dorvel_check_stamps_default})
