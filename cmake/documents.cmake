# The documents made from the option table at build time: the manual page morvanic-benchmark.1
# (also gzip-compressed, as Debian installs manual pages) and the bash completion file, both in
# build/documents. morvanic-documents is built for the target and, in a cross build, run under
# its CMAKE_CROSSCOMPILING_EMULATOR (qemu-user), so the page names that build's own levels.

add_executable(morvanic-documents app/documents_main.cpp)
target_link_libraries(morvanic-documents PRIVATE morvanic_app)

set(MORVANIC_DOCUMENTS_DIR ${CMAKE_BINARY_DIR}/documents)
set(MORVANIC_MANUAL_PAGE ${MORVANIC_DOCUMENTS_DIR}/morvanic-benchmark.1)
set(MORVANIC_BASH_COMPLETION ${MORVANIC_DOCUMENTS_DIR}/morvanic-benchmark)
# The page's date: the day of configuration, or SOURCE_DATE_EPOCH's for a reproducible build.
string(TIMESTAMP MORVANIC_MANUAL_DATE "%Y-%m-%d" UTC)

add_custom_command(OUTPUT ${MORVANIC_MANUAL_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANIC_DOCUMENTS_DIR}
                   COMMAND morvanic-documents manual ${MORVANIC_MANUAL_PAGE} ${PROJECT_VERSION}
                           ${MORVANIC_MANUAL_DATE}
                   DEPENDS morvanic-documents
                   COMMENT "Writing the manual page from the option table" VERBATIM)
add_custom_command(OUTPUT ${MORVANIC_BASH_COMPLETION}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVANIC_DOCUMENTS_DIR}
                   COMMAND morvanic-documents bash-completion ${MORVANIC_BASH_COMPLETION}
                   DEPENDS morvanic-documents
                   COMMENT "Writing the bash completion from the option table" VERBATIM)
set(MORVANIC_DOCUMENT_FILES ${MORVANIC_MANUAL_PAGE} ${MORVANIC_BASH_COMPLETION})

# Debian's manual pages are compressed with gzip -9n (no name or time stamp inside).
find_program(MORVANIC_GZIP gzip)
set(MORVANIC_INSTALLED_MANUAL_PAGE ${MORVANIC_MANUAL_PAGE})
if(MORVANIC_GZIP)
    set(MORVANIC_INSTALLED_MANUAL_PAGE ${MORVANIC_MANUAL_PAGE}.gz)
    add_custom_command(OUTPUT ${MORVANIC_INSTALLED_MANUAL_PAGE}
                       COMMAND ${MORVANIC_GZIP} -9 -n -k -f ${MORVANIC_MANUAL_PAGE}
                       DEPENDS ${MORVANIC_MANUAL_PAGE}
                       COMMENT "Compressing the manual page" VERBATIM)
    list(APPEND MORVANIC_DOCUMENT_FILES ${MORVANIC_INSTALLED_MANUAL_PAGE})
endif()
add_custom_target(morvanic_documents ALL DEPENDS ${MORVANIC_DOCUMENT_FILES})
