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

# The program twice, from the same objects: koralimbus.exe for the windows subsystem, which a
# double click and the Start menu start without a console window; koralimbus.com for the
# console, which cmd and PowerShell pick first for "koralimbus" (PATHEXT lists .COM before .EXE)
# and wait for, with the output, Ctrl+C and exit code of a console program (program/os_windows.cpp).
get_target_property(KOR_PROGRAM_SOURCES koralimbus SOURCES)
get_target_property(KOR_PROGRAM_LIBRARIES koralimbus LINK_LIBRARIES)
add_executable(koralimbus_console ${KOR_PROGRAM_SOURCES})
target_link_libraries(koralimbus_console PRIVATE ${KOR_PROGRAM_LIBRARIES})
set_target_properties(koralimbus_console PROPERTIES OUTPUT_NAME koralimbus SUFFIX .com)
target_link_options(koralimbus PRIVATE -mwindows)

set(KOR_MANIFEST ${PROJECT_SOURCE_DIR}/dist/windows/koralimbus.manifest)
set(KOR_RC_ICON "1 ICON \"${KOR_ICON}\"")
set(KOR_RC_FILENAME koralimbus.exe)
set(KOR_RC_DESCRIPTION "Koralimbus 2")
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/koralimbus.rc.in ${PROJECT_BINARY_DIR}/koralimbus.rc @ONLY)
set(KOR_RC_ICON "")
set(KOR_RC_FILENAME koralimbus.com)
set(KOR_RC_DESCRIPTION "Koralimbus 2 (console)")
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/koralimbus.rc.in ${PROJECT_BINARY_DIR}/koralimbus-console.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/koralimbus.rc PROPERTIES OBJECT_DEPENDS "${KOR_ICON};${KOR_MANIFEST}")
set_source_files_properties(${PROJECT_BINARY_DIR}/koralimbus-console.rc PROPERTIES OBJECT_DEPENDS "${KOR_MANIFEST}")
target_sources(koralimbus PRIVATE ${PROJECT_BINARY_DIR}/koralimbus.rc)
target_sources(koralimbus_console PRIVATE ${PROJECT_BINARY_DIR}/koralimbus-console.rc)

# CommandLineToArgvW (shell32), the Pictures folder (shell32, ole32, uuid) in program/os_windows.cpp.
target_link_libraries(kor_program PRIVATE shell32 ole32 uuid)
