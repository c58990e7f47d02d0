# Installation and the release packages: a ZIP for Windows, a TGZ and a DEB for Linux.
# Package names: morvanic-benchmark-<version>-win64.zip, morvanic-benchmark-<version>-Linux.tar.gz
# and morvanic-benchmark_<version>_<architecture>.deb, the version from project().

include(GNUInstallDirs)

set(MORVANIC_PACKAGE_NAME morvanic-benchmark)
# The description of the result file, shipped once it is written.
set(MORVANIC_RESULTS_SCHEMA_DOC ${PROJECT_SOURCE_DIR}/docs/results-json.md)

if(WIN32)
    # Windows users unpack the ZIP and start the program from its folder, so the program
    # and its documents sit side by side at the top.
    set(MORVANIC_INSTALL_BINDIR .)
    set(MORVANIC_INSTALL_DOCDIR .)
else()
    set(MORVANIC_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(MORVANIC_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MORVANIC_PACKAGE_NAME})
endif()

# The Windows program is linked statically; the Linux one needs only the C and C++ runtime.
install(TARGETS morvanic-benchmark RUNTIME DESTINATION ${MORVANIC_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${MORVANIC_INSTALL_DOCDIR})
if(EXISTS ${MORVANIC_RESULTS_SCHEMA_DOC})
    install(FILES ${MORVANIC_RESULTS_SCHEMA_DOC} DESTINATION ${MORVANIC_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ${MORVANIC_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${MORVANIC_VENDOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "Measures how fast the machine runs the 24 Livermore loops in MFLOPS, single-threaded\n"
    "and with many threads at once, in an optimized and a non-optimized build of one kernel\n"
    "source, turns the rates into geometric-mean scores and writes an HTML and a text report.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${MORVANIC_VENDOR} <dev@morvanic.invalid>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    # CPack names only MSVC builds win64; the mingw-w64 build is just as 64-bit.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(CPACK_SYSTEM_NAME win64)
    endif()
else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The C and C++ runtime dependencies, with their versions, from dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
