# The Windows programs' own parts: the icon and version resource, the Edge window.
enable_language(RC)
find_program(ZELVAR_NODE node REQUIRED)

set(ICON_SIZES 16 24 32 48 64 256)
set(ICON_PNGS "")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND ICON_PNGS "${ZELVAR_APP_DIR}/icons/icon-${size}.png")
endforeach()
set(ICON_FILE "${CMAKE_CURRENT_BINARY_DIR}/zelvar.ico")
add_custom_command(
  OUTPUT "${ICON_FILE}"
  COMMAND "${ZELVAR_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/make-ico.mjs" "${ICON_FILE}" ${ICON_PNGS}
  DEPENDS ${ICON_PNGS} "${CMAKE_CURRENT_SOURCE_DIR}/cmake/make-ico.mjs"
  COMMENT "Packing the program icon"
  VERBATIM)
add_custom_target(zelvar_icon DEPENDS "${ICON_FILE}")

function(zelvar_resource target description)
  set(NAME ${target})
  set(DESCRIPTION "${description}")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/zelvar.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}.rc" PROPERTIES OBJECT_DEPENDS "${ICON_FILE}")
  add_dependencies(${target} zelvar_icon)
endfunction()

zelvar_resource(zelvar-serve "Zelvar host without a window")

add_library(zelvar_desktop STATIC src/platform/windows/desktop.cpp src/platform/windows/edge.cpp)
target_link_libraries(zelvar_desktop PUBLIC zelvar_core)
target_include_directories(zelvar_desktop PUBLIC src/platform/windows)

add_executable(zelvar WIN32 src/platform/windows/main_window.cpp src/platform/windows/window.cpp)
target_link_libraries(zelvar PRIVATE zelvar_desktop zelvar_core appTree)
target_link_options(zelvar PRIVATE -municode)
target_compile_definitions(zelvar PRIVATE "ZELVAR_RUNTIME_URL=\"${ZELVAR_RUNTIME_URL}\"")
zelvar_resource(zelvar "Zelvar")
