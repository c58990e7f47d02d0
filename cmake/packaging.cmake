# Installation and the release packages: a ZIP for Windows, a TGZ and a DEB for Linux.
# Package names: morvanic-benchmark-<version>-win64.zip, morvanic-benchmark-<version>-Linux.tar.gz
# (x86-64), morvanic-benchmark-<version>-Linux-aarch64.tar.gz and
# morvanic-benchmark_<version>_<architecture>.deb (amd64, arm64), the version from project().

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
if(NOT WIN32)
    # The manual page and the bash completion (cmake/documents.cmake), where man and
    # bash-completion look for them.
    install(FILES ${MORVANIC_INSTALLED_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${MORVANIC_BASH_COMPLETION}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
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
    # The x86-64 packages keep their plain names; another architecture's carry its name
    # (morvanic-benchmark-<version>-Linux-aarch64.tar.gz), so both can lie side by side.
    if(NOT MORVANIC_ARCHITECTURE STREQUAL "x86_64")
        set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The C and C++ runtime dependencies, with their versions, from dpkg-shlibdeps.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(CMAKE_CROSSCOMPILING AND MORVANIC_ARCHITECTURE STREQUAL "aarch64")
        # CPack asks dpkg for the architecture, which names the build machine's, and
        # dpkg-shlibdeps finds only the cross runtime's packages (libc6-arm64-cross, ...).
        # So the relations are stated: GCC 12's C++ runtime and the newest glibc symbol
        # version the program uses (scripts/check-packages.sh holds the program to it).
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.35), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
    endif()
endif()

include(CPack)
