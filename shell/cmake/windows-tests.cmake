# The host's tests cross-built for Windows; CTest runs them through Wine (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR). GoogleTest is built from Debian's source copy.
set(ZELVAR_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's source folder")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory("${ZELVAR_GTEST_SOURCE}" googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_executable(zelvar_unit_tests
  tests/address_test.cpp
  tests/download_name_test.cpp
  tests/json_check_test.cpp
  tests/log_test.cpp
  tests/page_test.cpp
  tests/platform_test.cpp
  tests/startup_test.cpp
  tests/state_test.cpp
  tests/temp_dir.cpp
  tests/windows_test.cpp)
target_link_libraries(zelvar_unit_tests PRIVATE zelvar_desktop zelvar_core appTree gtest_main version)
# The programs as Wine sees them (its drive Z: is the build machine's root).
target_compile_definitions(zelvar_unit_tests PRIVATE "ZELVAR_EXE=L\"Z:$<TARGET_FILE:zelvar>\""
                                                     "ZELVAR_SERVE_EXE=L\"Z:$<TARGET_FILE:zelvar-serve>\"")
add_dependencies(zelvar_unit_tests zelvar zelvar-serve)
# Listed when CTest starts (building needs no Wine); each test then runs in a Wine process of its own.
gtest_discover_tests(zelvar_unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)

# The stand-in for msedge.exe that the end-to-end test registers in Wine's registry.
add_executable(zelvar_edge_standin tests/edge_standin.cpp)
target_link_options(zelvar_edge_standin PRIVATE -municode)
