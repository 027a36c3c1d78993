# install.cmake -- where the game goes when installed, and its Debian package (cpack -G DEB).
#
# `cmake --install BUILD --prefix DIR` lays out, under DIR (docs/install.md lists every file):
#   bin/koralimbus                           (games/koralimbus in the Debian package)
#   share/games/koralimbus/drivers/          the driver and font files with their licence
#   share/applications/ID.desktop            the menu entry
#   share/metainfo/ID.metainfo.xml           what software centres show
#   share/icons/hicolor/NxN/apps/ID.png      drawn at build time by tools/icons
#   share/man/man6/koralimbus.6.gz
#   share/doc/koralimbus/copyright, changelog.gz  the licences, the release notes
#   share/doc/koralimbus/*.md                the player's documents: running it, keys, settings
# The program finds its data as ../share/games/koralimbus from its own folder, so bin/ and share/
# stay side by side under any prefix.
include(GNUInstallDirs)

set(KOR_APP_ID org.koralimbus.koralimbus)  # the desktop entry's, the icon's and the metainfo's name
set(KOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KOR_DIST ${CMAKE_CURRENT_SOURCE_DIR}/dist)
set(KOR_DIST_OUT ${CMAKE_CURRENT_BINARY_DIR}/dist)
set(KOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/koralimbus)  # where Debian's games keep their data
# What a player reads, beside the copyright; the manual page and settings.ini point here.
set(KOR_PLAYER_DOCS usage.md keys.md settings.md recording-format.md)

# Installed files and folders are readable by all whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The icons, one PNG per size.
set(KOR_ICON_FILES)
foreach(size ${KOR_ICON_SIZES})
  set(png ${KOR_DIST_OUT}/icons/${size}x${size}/${KOR_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KOR_DIST_OUT}/icons/${size}x${size}
    COMMAND koralimbus_icon ${size} ${png}
    DEPENDS koralimbus_icon
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND KOR_ICON_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page with the project's version, and the change log, compressed as Debian wants
# them: gzip -9, no name or time stamp inside, so that the same sources give the same package.
configure_file(${KOR_DIST}/koralimbus.6.in ${KOR_DIST_OUT}/koralimbus.6 @ONLY)
foreach(pair "koralimbus.6|${KOR_DIST_OUT}/koralimbus.6" "changelog|${KOR_DIST}/changelog")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  add_custom_command(OUTPUT ${KOR_DIST_OUT}/${name}.gz
    COMMAND gzip -9 -n -c ${source} > ${KOR_DIST_OUT}/${name}.gz
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
endforeach()

# The copyright file: our own part, then the licences of the fonts made from others' work, word
# for word from the files that travel with them (blank lines become " ." as the format asks), and
# our licence's terms from LICENSE.
set(KOR_LICENCE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
                      ${CMAKE_CURRENT_SOURCE_DIR}/drivers/FONTS-LICENSE
                      ${CMAKE_CURRENT_SOURCE_DIR}/boundary/TEXTFONT-LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOR_DIST}/copyright.in ${KOR_LICENCE_FILES})
function(kor_licence_text file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")  # again for runs of blank lines
  string(REPLACE "\n" "\n " text " ${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
kor_licence_text(${CMAKE_CURRENT_SOURCE_DIR}/drivers/FONTS-LICENSE KOR_FONTS_LICENCE)
kor_licence_text(${CMAKE_CURRENT_SOURCE_DIR}/boundary/TEXTFONT-LICENSE KOR_TEXTFONT_LICENCE)
# The terms alone: the format gives the title and the holders in fields of their own.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE kor_expat)
string(FIND "${kor_expat}" "Permission is hereby granted" kor_terms)
if(kor_terms LESS 0)
  message(FATAL_ERROR "LICENSE: no terms of the MIT licence")
endif()
string(SUBSTRING "${kor_expat}" ${kor_terms} -1 kor_expat)
file(WRITE ${KOR_DIST_OUT}/expat-terms.txt "${kor_expat}")
kor_licence_text(${KOR_DIST_OUT}/expat-terms.txt KOR_EXPAT_LICENCE)
configure_file(${KOR_DIST}/copyright.in ${KOR_DIST_OUT}/copyright @ONLY)

add_custom_target(kor_dist ALL DEPENDS ${KOR_ICON_FILES} ${KOR_DIST_OUT}/koralimbus.6.gz ${KOR_DIST_OUT}/changelog.gz)

# Debian's policy wants a game's program in /usr/games (the package sets KOR_PROGRAM_DIR below);
# every other install has it in bin/. Either way ../share/games/koralimbus is beside it.
install(CODE "if(NOT DEFINED KOR_PROGRAM_DIR)\n  set(KOR_PROGRAM_DIR \"${CMAKE_INSTALL_BINDIR}\")\nendif()")
install(TARGETS koralimbus RUNTIME DESTINATION "\${KOR_PROGRAM_DIR}")
install(DIRECTORY drivers/ DESTINATION ${KOR_DATA_DIR}/drivers)
install(FILES ${KOR_DIST}/${KOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KOR_DIST}/${KOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KOR_DIST_OUT}/koralimbus.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KOR_DIST_OUT}/copyright ${KOR_DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
list(TRANSFORM KOR_PLAYER_DOCS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/docs/ OUTPUT_VARIABLE kor_docs)
install(FILES ${kor_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in the build folder (or cpack --config BUILD/CPackConfig.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koralimbus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Koralimbus 2 developers")
set(CPACK_PACKAGE_CONTACT "The Koralimbus 2 developers <developers@koralimbus.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "submarine arcade game: rescue the parachutists sinking into the sea")
set(CPACK_PACKAGE_DESCRIPTION [=[Koralimbus 2 is a one-player arcade game of the EGA/VGA era. You steer a
small submarine through a sea seen from the side. Parachutists drop out of
the sky and sink; touch them with the submarine to rescue them. Three enemy
submarines chase you and keep their torpedoes running, two electric eels
cross the sea, and a sailboat rams you at the surface. Your air runs down
under water and refills at the surface.

Twelve levels, one stock of ten lives, PC-speaker sound, all texts in
Polish. Games can be recorded and replayed exactly, in a window or
headless, with a trace of every frame.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the libraries the program links
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES "KOR_PROGRAM_DIR=games")

# The same commit gives the same package, byte for byte, wherever and by whomever it is built:
# xz, which stores no time; every folder 755, whatever the umask (the install rules make the
# parent folders with the builder's umask); and every time in the package SOURCE_DATE_EPOCH, which
# cpack's DEB generator honours. When it is not given, it is the date of the commit being packaged,
# read when cpack runs (a tree that is no git checkout: the date of the change log's newest entry).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${KOR_DIST_OUT}/cpack-staged.cmake)
file(CONFIGURE OUTPUT ${KOR_DIST_OUT}/cpack-staged.cmake @ONLY CONTENT [=[
# Run by cpack on the files it is about to package (cmake/install.cmake writes it).
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" OR
   NOT CPACK_TEMPORARY_INSTALL_DIRECTORY MATCHES "/_CPack_Packages/")
  message(FATAL_ERROR "no staging folder of cpack's: \"${CPACK_TEMPORARY_INSTALL_DIRECTORY}\"")
endif()
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(APPEND folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
foreach(folder ${folders})
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
# cpack strips the program but keeps the compiler's version note, which Debian's own packages
# leave out: so does this one.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/games/koralimbus")
execute_process(COMMAND "@CMAKE_OBJCOPY@" --remove-section=.comment "${program}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objcopy could not take the .comment section out of ${program}")
endif()
]=])
# cpack gives the package's own members (debian-binary, control.tar.gz, data.tar.xz) the modes of
# the files it wrote them from, which follow the umask: set to 644 in the headers of the package.
set(CPACK_POST_BUILD_SCRIPTS ${KOR_DIST_OUT}/cpack-members.cmake)
file(WRITE ${KOR_DIST_OUT}/cpack-members.cmake [=[
# Run by cpack on the packages it has made (cmake/install.cmake writes it). A member's header is
# 60 bytes: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n"; its data padded to even.
foreach(deb ${CPACK_PACKAGE_FILES})
  file(WRITE "${deb}.mode" "100644  ")
  file(SIZE "${deb}" end)
  set(at 8)  # after "!<arch>\n"
  while(at LESS end)
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT header MATCHES "`\n$" OR NOT mode MATCHES "^100[0-7][0-7][0-7]  $" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode_at} count=8 conv=notrunc status=none
                    INPUT_FILE "${deb}.mode" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${deb}: the mode of the member at byte ${at} could not be set")
    endif()
    math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
  endwhile()
  file(REMOVE "${deb}.mode")
endforeach()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${KOR_DIST_OUT}/cpack-project.cmake)
file(CONFIGURE OUTPUT ${KOR_DIST_OUT}/cpack-project.cmake @ONLY CONTENT [=[
# Read by cpack before it packages (cmake/install.cmake writes it).
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT top STREQUAL "@PROJECT_SOURCE_DIR@" OR NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS "@KOR_DIST@/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE ".*>  " "" date "${trailer}")
    execute_process(COMMAND date -d "${date}" +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
]=])
include(CPack)
