# window-icon.cmake -- the window's icon inside the program: a picture drawn by the game's icon
# drawer (tools/icons), embedded as a C++ array (cmake/embed-icon.cmake) and handed to the window
# host at run time (program/window_icon.cpp). Included by the top-level CMakeLists.txt with SDL.
#
# The size a window icon is wanted at: Windows shows 32 pixels in its taskbar and scales them for
# the title bar; X11 desktops scale down from a larger one.
if(WIN32)
  set(KOR_WINDOW_ICON_SIZE 32)
else()
  set(KOR_WINDOW_ICON_SIZE 64)
endif()
if(CMAKE_CROSSCOMPILING)
  # The icon drawer built here runs only on the target: tools/windows-build.sh draws the pictures
  # on the machine that builds and names them in KOR_ICON_PNGS (koralimbus-SIZE.png).
  foreach(png ${KOR_ICON_PNGS})
    if(png MATCHES "[^0-9]${KOR_WINDOW_ICON_SIZE}\\.png$")
      set(KOR_WINDOW_ICON_PNG ${png})
    endif()
  endforeach()
  if(NOT KOR_WINDOW_ICON_PNG)
    message(FATAL_ERROR "KOR_ICON_PNGS has no ${KOR_WINDOW_ICON_SIZE}-pixel picture for the window's icon")
  endif()
  set(KOR_WINDOW_ICON_DEPENDS ${KOR_WINDOW_ICON_PNG})
else()
  set(KOR_WINDOW_ICON_PNG ${PROJECT_BINARY_DIR}/window_icon/icon-${KOR_WINDOW_ICON_SIZE}.png)
  add_custom_command(OUTPUT ${KOR_WINDOW_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/window_icon
    COMMAND koralimbus_icon ${KOR_WINDOW_ICON_SIZE} ${KOR_WINDOW_ICON_PNG}
    DEPENDS koralimbus_icon
    COMMENT "Drawing the window's icon" VERBATIM)
  set(KOR_WINDOW_ICON_DEPENDS ${KOR_WINDOW_ICON_PNG} koralimbus_icon)
endif()
set(KOR_WINDOW_ICON_CPP ${PROJECT_BINARY_DIR}/window_icon/window_icon_png.cpp)
add_custom_command(OUTPUT ${KOR_WINDOW_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -DPNG=${KOR_WINDOW_ICON_PNG} -DOUTPUT=${KOR_WINDOW_ICON_CPP}
          -P ${PROJECT_SOURCE_DIR}/cmake/embed-icon.cmake
  DEPENDS ${KOR_WINDOW_ICON_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/embed-icon.cmake
  COMMENT "Embedding the window's icon" VERBATIM)
find_package(PNG REQUIRED)
target_sources(koralimbus PRIVATE program/window_icon.cpp ${KOR_WINDOW_ICON_CPP})
target_link_libraries(koralimbus PRIVATE PNG::PNG)
