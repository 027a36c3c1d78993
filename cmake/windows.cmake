# windows.cmake -- what the Windows program carries in its resources: icon, version information
# and manifest (dist/windows/). Included by the top-level CMakeLists.txt when building for Windows.
enable_language(RC)

# The icon is packed from PNG pictures of it, one per size, drawn by the game's icon drawer
# (tools/icons) on the machine that builds; tools/windows-build.sh draws them.
set(KOR_ICON_PNGS "" CACHE STRING "PNG pictures of the program's icon, one per size, drawn by koralimbus_icon")
if(NOT KOR_ICON_PNGS)
  message(FATAL_ERROR "KOR_ICON_PNGS names no pictures of the icon: build with tools/windows-build.sh")
endif()
set(KOR_ICON_SOURCES ${KOR_ICON_PNGS})
find_program(KOR_ICOTOOL icotool REQUIRED)
set(KOR_ICON ${PROJECT_BINARY_DIR}/koralimbus.ico)
add_custom_command(OUTPUT ${KOR_ICON}
  COMMAND ${CMAKE_COMMAND} -DICOTOOL=${KOR_ICOTOOL} -DOUTPUT=${KOR_ICON} "-DPNGS=${KOR_ICON_SOURCES}"
          -P ${PROJECT_SOURCE_DIR}/cmake/pack-icon.cmake
  DEPENDS ${KOR_ICON_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/pack-icon.cmake
  COMMENT "Packing the icon"
  VERBATIM)

set(KOR_MANIFEST ${PROJECT_SOURCE_DIR}/dist/windows/koralimbus.manifest)
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/koralimbus.rc.in ${PROJECT_BINARY_DIR}/koralimbus.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/koralimbus.rc PROPERTIES OBJECT_DEPENDS "${KOR_ICON};${KOR_MANIFEST}")
target_sources(koralimbus PRIVATE ${PROJECT_BINARY_DIR}/koralimbus.rc)

# CommandLineToArgvW (program/os_windows.cpp).
target_link_libraries(kor_program PRIVATE shell32)
