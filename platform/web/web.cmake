# web.cmake -- the browser build (configured with emcmake): the game and the web host in one page script.
# Included by the top-level CMakeLists.txt in place of the desktop targets; tools/web-build.sh drives it.

# ProgramExit is a C++ exception; the game's blocking loop sleeps through ASYNCIFY.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The headless host stays in: it is the services' default until the web host is set.
file(GLOB KOR_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/headless/*.cpp)

# The browser has no libpng. A file that writes PNG pictures is left out and SavePng comes from
# platform/web; display.cpp, which also holds the rendering the page needs, is built as a copy
# without its PNG writer while the two live in one file.
set(kor_need_web_png OFF)
foreach(src ${KOR_PLATFORM_SOURCES})
  file(READ ${src} kor_text)
  string(FIND "${kor_text}" "#include <png.h>" kor_png)
  if(kor_png EQUAL -1)
    continue()
  endif()
  list(REMOVE_ITEM KOR_PLATFORM_SOURCES ${src})
  set(kor_need_web_png ON)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  if(src MATCHES "/platform/display\\.cpp$")
    string(FIND "${kor_text}" "bool SavePng(" kor_begin)
    string(FIND "${kor_text}" "}  // namespace display" kor_end REVERSE)
    if(kor_begin EQUAL -1 OR kor_end EQUAL -1 OR kor_end LESS kor_begin)
      message(FATAL_ERROR "web build: cannot separate SavePng from platform/display.cpp")
    endif()
    string(SUBSTRING "${kor_text}" 0 ${kor_begin} kor_head)
    string(SUBSTRING "${kor_text}" ${kor_end} -1 kor_tail)
    string(REPLACE "#include <png.h>" "" kor_head "${kor_head}")
    # Written through configure_file so that an unchanged copy is not rebuilt.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web/display_render.cpp.new
         "// Generated from platform/display.cpp without its PNG writer, for the browser build.\n"
         "${kor_head}${kor_tail}")
    configure_file(${CMAKE_CURRENT_BINARY_DIR}/web/display_render.cpp.new
                   ${CMAKE_CURRENT_BINARY_DIR}/web/display_render.cpp COPYONLY)
    list(APPEND KOR_PLATFORM_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/web/display_render.cpp)
  endif()
endforeach()
if(kor_need_web_png)
  list(APPEND KOR_PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/web_png.cpp)
endif()

add_library(kor_platform STATIC ${KOR_PLATFORM_SOURCES})
target_include_directories(kor_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kor_platform PRIVATE kor_warnings)

file(GLOB KOR_SHAPES_SOURCES CONFIGURE_DEPENDS shapes/*.cpp)
add_library(kor_shapes STATIC ${KOR_SHAPES_SOURCES})
target_link_libraries(kor_shapes PUBLIC kor_platform PRIVATE kor_warnings)

file(GLOB KOR_GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp titles/*.cpp)
# The desktop entry point and its command line (CLI11) have no part in the page.
list(FILTER KOR_GAME_SOURCES EXCLUDE REGEX ".*/game/(main|cli)\\.cpp$")
add_library(kor_game STATIC ${KOR_GAME_SOURCES})
target_link_libraries(kor_game PUBLIC kor_shapes kor_platform PRIVATE kor_warnings)

# The page script: wasm inlined (-sSINGLE_FILE) and the driver and font files embedded at
# /drivers, so the page also opens straight from disk and the game's look-up code runs unchanged.
file(GLOB KOR_WEB_SOURCES CONFIGURE_DEPENDS platform/web/*.cpp)
list(FILTER KOR_WEB_SOURCES EXCLUDE REGEX ".*/platform/web/web_png\\.cpp$")
file(GLOB KOR_DRIVER_FILES CONFIGURE_DEPENDS drivers/*)
add_executable(koralimbus ${KOR_WEB_SOURCES})
target_link_libraries(koralimbus PRIVATE kor_game kor_warnings)
set_target_properties(koralimbus PROPERTIES SUFFIX ".js" LINK_DEPENDS "${KOR_DRIVER_FILES}")
target_link_options(koralimbus PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sSINGLE_FILE=1
  "-sEXPORTED_FUNCTIONS=_main,_koralimbus_key,_koralimbus_break"
  "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/drivers@/drivers")
