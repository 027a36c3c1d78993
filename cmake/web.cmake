# web.cmake -- the page's program (tools/web-build.sh builds it with emcmake). Included by the
# top-level CMakeLists.txt in a browser build, after the libraries every build shares.
# The page's program: koralimbus.js and koralimbus.wasm, which the browser compiles while it
# downloads (tools/web-build.sh adds the copy for opening from disk). The driver and font files
# are embedded at /drivers, so that the game's look-up code runs unchanged.
file(GLOB KOR_DRIVER_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/drivers/*)
add_executable(koralimbus ${PROJECT_SOURCE_DIR}/program/web_main.cpp ${PROJECT_SOURCE_DIR}/hosts/web/web_host.cpp
               ${PROJECT_SOURCE_DIR}/hosts/web/web_frame_log.cpp)
target_link_libraries(koralimbus PRIVATE kor_program kor_warnings)
# What the page calls in the program. koralimbus_frame_log is tools/perf/page.mjs's and ships
# (hosts/web/web_frame_log.h says why); the page's tests call more, which only their build has
# (tools/web-build.sh --test-hooks): the shipped program holds none of it.
set(KOR_WEB_EXPORTS _main _koralimbus_key_text _koralimbus_key _koralimbus_picture _koralimbus_frame_log)
option(KORALIMBUS_WEB_TEST_HOOKS "The page's test build: the program with the hooks its tests call" OFF)
if(KORALIMBUS_WEB_TEST_HOOKS)
  target_sources(koralimbus PRIVATE ${PROJECT_SOURCE_DIR}/hosts/web/web_test_hooks.cpp)
  list(APPEND KOR_WEB_EXPORTS _koralimbus_key_code)
endif()
list(JOIN KOR_WEB_EXPORTS "," KOR_WEB_EXPORTS)
# Only the functions that are on the stack when the program waits are made to unwind and
# rewind (ASYNCIFY): the entry, the run, the game's waits and the host's, and the trampolines
# between them; every other function runs as compiled. One missing here would run again from
# its start after a wait: the asyncify asserts trap instead, and tools/web-build.sh fails on a
# name that no longer exists. A pattern (ending in *) may match nothing where the optimizer
# has put the function into its callers, which are here.
set(KOR_ASYNCIFY_ONLY
  "main"
  "dynCall_*"  # what a call inside a try block goes through (exceptions are JavaScript's)
  "program::Run(program::Options const&)"
  "program::Run(program::Options const&, program::RunExtras&)"
  "game::RunProgram()"
  "titles::ShowTextTitle*"
  "titles::ShowGraphicTitle*"
  "game::PlayLevel(game::LevelParams const&)"
  "game::(anonymous namespace)::KeyboardStep*"
  "game::(anonymous namespace)::ShowLossScreen*"
  "Delay(unsigned int)"
  "KeyPressed()"
  "ReadKey()"
  "ReadLn()"
  "(anonymous namespace)::NextKey*"
  "WebHost::Sleep(unsigned long long)"
  "WebHost::WaitForKey()"
  "WebHost::Poll()"
  "WebHost::WaitUntil*"
  "WebHost::HoldWhilePaused*")
list(JOIN KOR_ASYNCIFY_ONLY "\n" KOR_ASYNCIFY_ONLY_LINES)
file(WRITE ${PROJECT_BINARY_DIR}/asyncify-only.txt "${KOR_ASYNCIFY_ONLY_LINES}\n")
set_target_properties(koralimbus PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${KOR_DRIVER_FILES};${PROJECT_BINARY_DIR}/asyncify-only.txt")
target_link_options(koralimbus PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=WebWait
  -sASYNCIFY_ONLY=@${PROJECT_BINARY_DIR}/asyncify-only.txt
  -sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=${KOR_WEB_EXPORTS}"
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/drivers@/drivers")
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/poster)
