# web.cmake -- the browser build (configured with emcmake): the game and the web host in one page script.
# Included by the top-level CMakeLists.txt in place of the desktop targets; tools/web-build.sh drives it.

# ProgramExit is a C++ exception; the game's blocking loop sleeps through ASYNCIFY.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The headless host stays in: it is the services' default until the web host is set.
file(GLOB KOR_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/headless/*.cpp)

# The browser has no libpng: the PNG writer stays out and SavePng comes from platform/web.
list(FILTER KOR_PLATFORM_SOURCES EXCLUDE REGEX ".*/platform/png\\.cpp$")
list(APPEND KOR_PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/web_png.cpp)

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
