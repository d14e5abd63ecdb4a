# Tests of the Windows program, build-windows/dorvel.exe from `make windows`:
# its export and import tables, and the end-to-end cases under wine64 with a
# prefix of its own in this build tree. Registered in the plain build only
# (the sanitizer builds would run the same dorvel.exe again). Each test
# reports itself skipped, with the reason, when the program, wine or the
# cross objdump is missing.
if(DORVEL_SANITIZE OR DORVEL_TSAN)
  return()
endif()

set(DORVEL_WINDOWS_EXE "${PROJECT_SOURCE_DIR}/build-windows/dorvel.exe"
    CACHE FILEPATH "The Windows program that the wine tests run")
find_program(DORVEL_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(DORVEL_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)

set(windows_test ${PROJECT_SOURCE_DIR}/tests/support/windows_test.sh)
set(windows_env
    "DORVEL_WINE=${DORVEL_WINE64}"
    "DORVEL_EXE=${DORVEL_WINDOWS_EXE}"
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEDEBUG=-all")

# The first start of wine creates the prefix (10 to 30 seconds), once.
add_test(NAME dorvel_windows_wine_prefix COMMAND ${windows_test} prefix)
set_tests_properties(dorvel_windows_wine_prefix PROPERTIES
  FIXTURES_SETUP dorvel_wine ENVIRONMENT "${windows_env}" SKIP_RETURN_CODE 77 TIMEOUT 300)

# The shared table of cases, and the interactive run through pipes; output
# is compared with each CR LF folded to LF.
add_test(NAME dorvel_windows_e2e COMMAND ${windows_test} e2e $<TARGET_FILE:dorvel_e2e>)
set_tests_properties(dorvel_windows_e2e PROPERTIES
  FIXTURES_REQUIRED dorvel_wine ENVIRONMENT "${windows_env}" SKIP_RETURN_CODE 77)

add_test(NAME dorvel_windows_exports
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh windows ${DORVEL_WINDOWS_EXE}
                 ${DORVEL_MINGW_OBJDUMP})
set_tests_properties(dorvel_windows_exports PROPERTIES SKIP_RETURN_CODE 77)
