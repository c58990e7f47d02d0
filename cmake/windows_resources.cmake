# The Windows executable's resources: a VERSIONINFO block and the application manifest,
# configured from packaging/windows/ with the project's version and compiled by windres.

enable_language(RC)

function(morvanic_add_windows_resources target)
    # VERSIONINFO wants four numbers, the manifest's assembly version four dotted parts.
    set(tweak "${PROJECT_VERSION_TWEAK}")
    if(tweak STREQUAL "")
        set(tweak 0)
    endif()
    set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${tweak})
    list(JOIN parts "," MORVANIC_VERSION_COMMAS)
    list(JOIN parts "." MORVANIC_VERSION_DOTS)

    set(templates ${PROJECT_SOURCE_DIR}/packaging/windows)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/windows-resources)
    set(MORVANIC_MANIFEST_FILE ${generated}/${target}.manifest)
    configure_file(${templates}/morvanic-benchmark.manifest.in ${MORVANIC_MANIFEST_FILE} @ONLY)
    configure_file(${templates}/morvanic-benchmark.rc.in ${generated}/${target}.rc @ONLY)

    target_sources(${target} PRIVATE ${generated}/${target}.rc)
    # windres reads the manifest itself; rebuild the resource object when only it changes.
    set_source_files_properties(${generated}/${target}.rc PROPERTIES
        OBJECT_DEPENDS ${MORVANIC_MANIFEST_FILE})
endfunction()
