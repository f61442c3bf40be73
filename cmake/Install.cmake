# `cmake --install`: the programs in bin, the shared libraries in lib/tidewell (with the marker
# that tells the programs they run from an installed copy), and the desktop entry, AppStream
# metainfo and icons under share. `cpack -G DEB` packs the same layout for /usr.

set(TIDEWELL_APP_ID io.github.tidewell.Tidewell)
set(TIDEWELL_LIBRARY_DIR lib/tidewell)
set(TIDEWELL_MAINTAINER "Tidewell developers <tidewell@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS orrery quillon app LIBRARY DESTINATION ${TIDEWELL_LIBRARY_DIR})
install(FILES ${packaging}/installed DESTINATION ${TIDEWELL_LIBRARY_DIR})

set(programs tidewell-cli)
if(TARGET tidewell)
    list(APPEND programs tidewell)
endif()
# The libraries keep $ORIGIN and so find each other; the programs look in ../lib/tidewell.
set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${TIDEWELL_LIBRARY_DIR}")
install(TARGETS ${programs} RUNTIME DESTINATION bin)

# Debian's place for the copyright file and the changelog, the latter compressed as policy asks
# (gzip -9n, so that the bytes do not depend on the time of the build).
set(TIDEWELL_DOC_DIR share/doc/tidewell)
configure_file(${packaging}/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the changelog: ${gzip_result}")
endif()
install(FILES ${packaging}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${TIDEWELL_DOC_DIR})

if(TARGET tidewell)
    install(FILES ${packaging}/${TIDEWELL_APP_ID}.desktop DESTINATION share/applications)
    install(FILES ${packaging}/${TIDEWELL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
    install(FILES ${packaging}/icons/${TIDEWELL_APP_ID}.svg
            DESTINATION share/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${packaging}/icons/${size}x${size}/${TIDEWELL_APP_ID}.png
                DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tidewell)
set(CPACK_PACKAGE_VENDOR "Tidewell developers")
set(CPACK_PACKAGE_CONTACT "${TIDEWELL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Economic-calendar releases from two calendars in one searchable table")
# Lines of the extended description stay under 80 characters, as Debian asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Tidewell gathers scheduled macroeconomic releases, with their currency,"
    "consensus, previous and actual values, from the Forex Factory calendar and"
    "the FX Street calendar widget, and shows them in one searchable, sortable"
    "table that exports to CSV. tidewell-cli fetches the same events for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIDEWELL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# A build whose service address is on this machine is not packaged unless asked for.
set(CPACK_TIDEWELL_SCRAPER_URL "${TIDEWELL_SCRAPER_URL}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageAddressCheck.cmake)
include(CPack)
