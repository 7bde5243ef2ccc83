# Installing like a Debian game, and the packages of it (./pelko.sh package):
#   pelko         the game in games/ (it finds its assets and content at ../share/pelko), a
#                 desktop entry, an icon, AppStream metadata, pelko(6)
#   pelko-scores  the shared leaderboard service in sbin/, its systemd unit, pelko-scores(8)
# Each has its copyright and changelog in share/doc/<package>/.
include(GNUInstallDirs)

set(PELKO_APP_ID "ge.pelko.pelko" CACHE STRING "The game's reverse-DNS id (desktop entry, AppStream)")
set(PELKO_HOMEPAGE "https://pelko.ge/" CACHE STRING "The game's home page (ends in /)")
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(pelko_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(pelko_default_maintainer "Pelko developers <developers@pelko.ge>")
endif()
set(PELKO_MAINTAINER "${pelko_default_maintainer}" CACHE STRING
  "The packages' maintainer, Name <address> (default: DEBFULLNAME and DEBEMAIL when set)")
# The release in the changelog and the metainfo: one date, in both spellings.
set(PELKO_RELEASE_DATE "2027-01-04" CACHE STRING "The release's date, YYYY-MM-DD")
set(PELKO_RELEASE_DATE_RFC2822 "Mon, 04 Jan 2027 00:00:00 +0000" CACHE STRING
  "The release's date as a Debian changelog spells it")
set(PELKO_INSTALL_GAMESDIR games CACHE STRING "Where the game's program goes, under the prefix")

set(pkg ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg})
# Manual pages and changelogs are installed compressed, as Debian wants them (gzip -9n: no name,
# no time stamp, so the same build makes the same file).
function(pelko_gzip in out)
  find_program(PELKO_GZIP gzip REQUIRED)
  execute_process(COMMAND ${PELKO_GZIP} -9nc ${in} OUTPUT_FILE ${out} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${in} failed")
  endif()
endfunction()
foreach(page pelko.6 pelko-scores.8)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${page} ${pkg}/${page} @ONLY)
  pelko_gzip(${pkg}/${page} ${pkg}/${page}.gz)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${pkg}/changelog @ONLY)
pelko_gzip(${pkg}/changelog ${pkg}/changelog.gz)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${pkg}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pelko.desktop ${pkg}/${PELKO_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/pelko.metainfo.xml
               ${pkg}/${PELKO_APP_ID}.metainfo.xml @ONLY)

# The game.
install(TARGETS pelko RUNTIME DESTINATION ${PELKO_INSTALL_GAMESDIR} COMPONENT game)
# The folders' notes for developers and the fonts' licence (in the copyright file) stay behind.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets ${CMAKE_SOURCE_DIR}/content
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pelko COMPONENT game
        PATTERN *.md EXCLUDE PATTERN LICENSE-Noto.txt EXCLUDE)
install(FILES ${pkg}/${PELKO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pelko.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${pkg}/${PELKO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
install(FILES ${pkg}/pelko.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${pkg}/copyright ${pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelko
        COMPONENT game)
# The Debian package's lintian overrides (see the file for why).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pelko.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelko COMPONENT game)

# The score service, when it is built.
if(TARGET pelko-scores)
  install(TARGETS pelko-scores RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT scores)
  install(FILES ${pkg}/pelko-scores.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT scores)
  install(FILES ${pkg}/copyright ${pkg}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelko-scores COMPONENT scores)
  # The unit names the program where this install puts it (known only when it runs: the .deb
  # installs under /usr, a test under its own prefix).
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/server/pelko-scores.service)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/server/pelko-scores.service\" unit)
    string(REPLACE \"ExecStart=/usr/bin/pelko-scores\"
           \"ExecStart=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/pelko-scores\" unit \"\${unit}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/pelko-scores.service\"
         \"\${unit}\")
  " COMPONENT scores)
endif()

# The .debs (CPack indents the descriptions and marks their blank lines). The libraries the programs link are found by dpkg-shlibdeps; libcurl, which the
# game loads when it first goes online, is named here. The game ships the six Noto faces it
# draws with (1.3 MB) rather than depending on fonts-noto-core (42 MB).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelko)
set(CPACK_PACKAGE_VENDOR "Pelko")
set(CPACK_PACKAGE_CONTACT "${PELKO_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pelko)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET pelko-scores)
  list(APPEND CPACK_COMPONENTS_ALL scores)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELKO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME pelko)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libcurl4 | libcurl4t64 | libcurl3-gnutls | libcurl3t64-gnutls")
set(CPACK_DEBIAN_GAME_DESCRIPTION "quiz game in Georgian: true or false, on the run
Pelko, a hero with an oversized head, walks an endless road while statements
come up one after another: answer true or false before the countdown ends.
Right answers in a row raise a combo and bring coins; each level ends with one
of nine bosses, whose question has four answers and whose ending is its own.

The game has a shop of characters, achievements, a leaderboard, a relax mode
and a levels mode, with questions on nine subjects in Georgian script or its
Latin transliteration. It plays with a mouse, a touch screen or a keyboard.")
set(CPACK_DEBIAN_SCORES_PACKAGE_NAME pelko-scores)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SCORES_PACKAGE_RECOMMENDS "redis-server")
set(CPACK_DEBIAN_SCORES_PACKAGE_SUGGESTS "redis-sentinel")
set(CPACK_DEBIAN_SCORES_DESCRIPTION "shared leaderboard service of the Pelko quiz game
pelko-scores keeps the shared leaderboard of Pelko players in Redis sorted
sets and answers the game over HTTP, behind a TLS proxy. A score is
acknowledged once the configured number of Redis replicas hold it; Redis
Sentinel can find the primary after a failover.

The package ships a hardened systemd unit, configured through
/etc/default/pelko-scores.")
include(CPack)
