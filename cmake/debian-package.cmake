# The Debian packages, one per role: "pelvaro" with the client for the
# operators' desks, "brenvad-testserver" with the stand-in server for trying
# and testing, and a -dbgsym package of each with the split-off debug symbols,
# found by build-id. Both come from one source, "pelvaro", whose changelog
# each carries.
set(pelvaro_doc_dir ${CMAKE_INSTALL_DATADIR}/doc)

install(TARGETS pelvaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT pelvaro)
install(TARGETS brenvad-testserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT testserver)
install(FILES data/${PELVARO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT pelvaro)
install(FILES data/${PELVARO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT pelvaro)
foreach(size IN LISTS PELVARO_ICON_SIZES)
  install(FILES ${PELVARO_ICON_DIR}/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${PELVARO_APP_ID}.png
    COMPONENT pelvaro)
endforeach()
install(FILES ${PELVARO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT pelvaro)

# Debian installs manual pages and changelogs compressed, without time stamps.
foreach(page pelvaro.1 brenvad-testserver.1)
  configure_file(docs/${page}.in ${page} @ONLY)
  list(APPEND PELVARO_COMPRESSED ${page})
endforeach()
list(APPEND PELVARO_COMPRESSED changelog)
set(PELVARO_COMPRESSED_FILES "")
foreach(file IN LISTS PELVARO_COMPRESSED)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9 -n -c ${file} > ${file}.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${file} VERBATIM)
  list(APPEND PELVARO_COMPRESSED_FILES ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${PELVARO_COMPRESSED_FILES})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT pelvaro)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/brenvad-testserver.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT testserver)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz data/copyright DESTINATION ${pelvaro_doc_dir}/pelvaro
  COMPONENT pelvaro)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz data/copyright
  DESTINATION ${pelvaro_doc_dir}/brenvad-testserver COMPONENT testserver)

# The installed programs lose, as under Debian's own tools, the compiler's
# notes that nothing reads at run time; the build-id note stays, since the
# debug symbols are found by it.
set(pelvaro_programs pelvaro brenvad-testserver)
set(pelvaro_program_components pelvaro testserver)
foreach(program component IN ZIP_LISTS pelvaro_programs pelvaro_program_components)
  install(CODE "
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)"
    COMPONENT ${component})
endforeach()

# There is no project mail address yet; whoever builds a package for others
# names themselves, as Debian's tools do, through DEBFULLNAME and DEBEMAIL.
# The default lies in the .invalid domain, which never resolves, so mail to it
# fails at once instead of reaching a stranger.
set(PELVARO_DEFAULT_MAINTAINER "Pelvaro developers <pelvaro@pelvaro.invalid>")
if(DEFINED ENV{DEBEMAIL})
  if(DEFINED ENV{DEBFULLNAME})
    set(PELVARO_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(PELVARO_DEFAULT_MAINTAINER "Pelvaro developers <$ENV{DEBEMAIL}>")
  endif()
endif()
set(PELVARO_MAINTAINER "${PELVARO_DEFAULT_MAINTAINER}" CACHE STRING "Maintainer of the Debian package, 'Name <address>'")
include(cmake/DebianChangelog.cmake)
pelvaro_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_BINARY_DIR}/changelog pelvaro
  "${PELVARO_MAINTAINER}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvaro)
set(CPACK_PACKAGE_CONTACT "${PELVARO_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL pelvaro testserver)
set(CPACK_DEBIAN_PACKAGE_SOURCE pelvaro)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The debug symbols are split off by the package generator, which needs the
# programs unstripped.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PELVARO_PACKAGE_NAME pelvaro)
set(CPACK_DEBIAN_PELVARO_DESCRIPTION "${PROJECT_DESCRIPTION}
Pelvaro connects to a brenvad server, which decodes radio alerting traffic,
and shows every ZVEI five-tone alarm, FMS status telegram and POCSAG pager
message on a page of its own. Failure reports and, on request, all other
server lines appear in a log view; five buttons send the server's login,
inquiry, channel info, keepalive and logoff commands.
.
The package brenvad-testserver holds a stand-in server for trying Pelvaro out.")
set(CPACK_DEBIAN_PELVARO_PACKAGE_SUGGESTS brenvad-testserver)

set(CPACK_DEBIAN_TESTSERVER_PACKAGE_NAME brenvad-testserver)
set(CPACK_DEBIAN_TESTSERVER_DESCRIPTION "stand-in brenvad server for trying and testing Pelvaro
brenvad-testserver listens for Pelvaro clients, sends them a demonstration
stream of German ZVEI, FMS and POCSAG alarms, a scenario from a file or a
burst of alarm lines, and answers every command the way a brenvad server does.
It logs every client and command, with passwords masked.
.
Operators' desks need only the package pelvaro; this one is for trying
Pelvaro out and for testing it.")

# Reproducible packages: every file in them dated from the last commit, not
# from the build. The scripts set SOURCE_DATE_EPOCH from git; a plain cpack
# takes the value recorded here at configure time.
set(PELVARO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(PELVARO_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE PELVARO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
configure_file(cmake/CPackProjectConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)

# The generator's -dbgsym packages lack what Debian's have: a doc directory
# (a link to the package's own, as dh_strip makes it), an md5sums file with
# relative paths, debug files that are not executable. They are mended after
# packaging.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MendDebugPackages.cmake)
