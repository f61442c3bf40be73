# Run by CPack before it writes the package (CPACK_PRE_BUILD_SCRIPTS): a build whose scraping
# service address names this machine (the first run's local substitute) makes a package that
# sends every installed copy's requests, and its API key, to whatever listens there. Such a
# package is made only when asked for with TIDEWELL_PACKAGE_LOOPBACK=1 in the environment.
#
# Also runs alone: cmake -DCPACK_TIDEWELL_SCRAPER_URL=http://127.0.0.1:47615 -P <this file>
string(TOLOWER "${CPACK_TIDEWELL_SCRAPER_URL}" address)
set(loopback_host "localhost|[^/:@]*\\.localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|0\\.0\\.0\\.0|\\[::1?\\]")
if(address MATCHES "^https?://(${loopback_host})(:[0-9]*)?(/|$)")
    if("$ENV{TIDEWELL_PACKAGE_LOOPBACK}" STREQUAL "1")
        message(WARNING "Packaging a build whose scraping service address is "
                        "${CPACK_TIDEWELL_SCRAPER_URL}, on the machine it runs on, as asked.")
    else()
        message(FATAL_ERROR
            "This build sends its requests to the scraping service at "
            "${CPACK_TIDEWELL_SCRAPER_URL}, an address on this machine (such as the first "
            "run's local substitute); every installed copy of its package would do the same. "
            "Package a build configured with -DTIDEWELL_SCRAPER_URL=https://your.service (or "
            "with none: users then give theirs on the Settings page), or set "
            "TIDEWELL_PACKAGE_LOOPBACK=1 to package this one all the same.")
    endif()
endif()
