# hardening.cmake -- the protections a distribution builds its programs with, and the file names
# taken out of what is built, so that the same commit gives the same package byte for byte in
# whatever folder it is built.
#
# The flags a distribution gives in the environment win: CMake reads CFLAGS, CXXFLAGS and LDFLAGS
# into CMAKE_<LANG>_FLAGS and CMAKE_*_LINKER_FLAGS at the first configure (CPPFLAGS is read here),
# and a protection those flags already set, or turn off, is left to them. Ours come later on the
# command line, so they would otherwise override theirs.
#
# Left off where they clash or are missing: the sanitizer and fuzz builds (their own run-time
# checks), the page (emscripten) and the Windows build (mingw-w64 keeps its own set).
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(KORALIMBUS_HARDENING "Build with the protections a distribution expects" ON)

# CPPFLAGS as CMake reads the others: once, into the flags of both languages, before their own.
if(NOT DEFINED CACHE{KOR_CPPFLAGS_READ})
  set(KOR_CPPFLAGS_READ ON CACHE INTERNAL "CPPFLAGS of the environment put into CMAKE_<LANG>_FLAGS")
  if(NOT "$ENV{CPPFLAGS}" STREQUAL "")
    foreach(lang C CXX)
      string(STRIP "$ENV{CPPFLAGS} ${CMAKE_${lang}_FLAGS}" flags)
      set(CMAKE_${lang}_FLAGS "${flags}" CACHE STRING "Flags used by the ${lang} compiler during all build types." FORCE)
    endforeach()
  endif()
endif()

if(NOT KORALIMBUS_HARDENING OR KORALIMBUS_SANITIZE OR KORALIMBUS_FUZZ OR EMSCRIPTEN OR WIN32)
  return()
endif()

# Everything the builder gave, in every build type, compiler and linker alike.
set(kor_given "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND kor_given " ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
endforeach()

# kor_harden_compile(PATTERN FLAG...): FLAG for every C and C++ file when the compiler takes it and
# the builder's flags say nothing matching PATTERN.
function(kor_harden_compile pattern)
  if(kor_given MATCHES "${pattern}")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "KOR_HAS${ARGN}" var)
  check_cxx_compiler_flag("${ARGN}" ${var})
  if(${var})
    add_compile_options(${ARGN})
  endif()
endfunction()

# Checked calls of the C library's string and memory functions; the checks need optimisation.
if(NOT kor_given MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
kor_harden_compile("-f(no-)?stack-protector" -fstack-protector-strong)
kor_harden_compile("-f(no-)?stack-clash-protection" -fstack-clash-protection)
kor_harden_compile("-fcf-protection" -fcf-protection)

# A position-independent program, loaded at a random address.
if(NOT kor_given MATCHES "(^| )-(no-pie|f(no-)?(pie|PIE))( |$)")
  check_pie_supported(LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  endif()
endif()

# Full RELRO: every relocation done at start, then the tables made read-only.
function(kor_harden_link pattern word)
  if(NOT kor_given MATCHES "${pattern}")
    check_linker_flag(CXX "LINKER:-z,${word}" KOR_LINKS_Z_${word})
    if(KOR_LINKS_Z_${word})
      add_link_options("LINKER:-z,${word}")
    endif()
  endif()
endfunction()
kor_harden_link("-z,?(no)?relro" relro)
kor_harden_link("-z,?(now|lazy)" now)

# No folder names in what is built (file names of assertions, debug information): the source
# folder and the build folder, wherever they are, are written as "." and "build". The later map
# wins where both match, as for a build folder inside the sources. A builder that maps its own
# folders keeps its maps.
if(NOT kor_given MATCHES "-f(file|debug|macro)-prefix-map=")
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()
