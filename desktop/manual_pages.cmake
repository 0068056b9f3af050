# Manual pages are installed compressed, as Debian's policy asks; `man` reads them either way.
include_guard(GLOBAL)
find_program(PELK_GZIP gzip REQUIRED)

# Compresses PAGE (a built NAME.1) into NAME.1.gz beside it and installs that into section 1 with COMPONENT.
function(pelk_compress_manual_page page component)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${PELK_GZIP} -9n -c ${page} > ${page}.gz
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${name}")
    add_custom_target(man-${name} ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
