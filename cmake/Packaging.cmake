# Installing and packaging: what each of the two Debian packages holds, and how CPack builds them.
#   pelk-cli  the engine and the command line, with no graphical library;
#   pelk      the window and everything a desktop needs to list and start it (desktop/install.cmake).
# `cpack --config build/CPackConfig.cmake` writes both packages; their dependencies are computed with
# dpkg-shlibdeps from the binaries, and only the fonts the window is measured in are named by hand.
include(${PROJECT_SOURCE_DIR}/desktop/manual_pages.cmake)

# A stripping install strips with CMAKE_STRIP and no arguments, as it stands when the rule is made: the
# packages' programs are stripped as Debian strips them.
set(CMAKE_STRIP ${PROJECT_SOURCE_DIR}/cmake/debian_strip.sh CACHE FILEPATH "Strips installed programs as Debian does" FORCE)

# The programs' own install rules name no component; these put each program into its package.
install(TARGETS pelk-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(TARGET pelk)
    install(TARGETS pelk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
endif()

# pelk-cli(1) and the completion list the named sizes from the program's own table (pelk-size-words).
configure_file(${PROJECT_SOURCE_DIR}/desktop/man/pelk-cli.1.in ${PROJECT_BINARY_DIR}/man/pelk-cli.1.in @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/pelk-cli.1
    COMMAND pelk-size-words ${PROJECT_BINARY_DIR}/man/pelk-cli.1.in ${PROJECT_BINARY_DIR}/man/pelk-cli.1
    DEPENDS pelk-size-words ${PROJECT_BINARY_DIR}/man/pelk-cli.1.in
    COMMENT "Writing the manual page pelk-cli.1")
pelk_compress_manual_page(${PROJECT_BINARY_DIR}/man/pelk-cli.1 cli)
set(completion ${PROJECT_BINARY_DIR}/completion/pelk-cli)
add_custom_command(OUTPUT ${completion}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/completion
    COMMAND pelk-size-words ${PROJECT_SOURCE_DIR}/desktop/completion/pelk-cli.in ${completion}
    DEPENDS pelk-size-words ${PROJECT_SOURCE_DIR}/desktop/completion/pelk-cli.in
    COMMENT "Writing pelk-cli's bash completion")
add_custom_target(pelk-cli-completion ALL DEPENDS ${completion})
install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
configure_file(${PROJECT_SOURCE_DIR}/desktop/metainfo/org.nlq.pelk.cli.metainfo.xml
    ${PROJECT_BINARY_DIR}/org.nlq.pelk.cli.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/org.nlq.pelk.cli.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT cli)

# Debian's package metadata, the same for both packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelk)
set(CPACK_PACKAGE_VENDOR NLQ)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# NLQ has named no address yet; .invalid is the name reserved for one that is not real.
set(PELK_PACKAGE_MAINTAINER "NLQ <packages@nlq.invalid>" CACHE STRING "Maintainer of the Debian packages")
set(CPACK_PACKAGE_CONTACT ${PELK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Both programs load libcrypto by name when a digest needs it, out of dpkg-shlibdeps' sight (its package was
# renamed for the 64-bit time transition).
set(pelk_libcrypto_package "libssl3t64 (>= 3.0.0) | libssl3 (>= 3.0.0)")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME pelk-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${pelk_libcrypto_package}")
set(CPACK_COMPONENT_CLI_DESCRIPTION "divide a file into numbered pieces and join them back
pelk-cli divides a file into pieces of a fixed size, numbered NAME.001,
NAME.002 and so on, so that a file too large for one medium travels on
several, and joins such pieces back into the original file. Beside the
pieces it writes an info file, NAME.PLK, and on request a batch file that
joins the pieces on Windows without PELK. Every piece keeps the file's
times, and so does the joined file; joining never replaces an existing file.
.
This package holds the command-line program, which needs no graphical
libraries. The package pelk holds the window.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME pelk)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "${pelk_libcrypto_package}, fonts-liberation, fonts-ipafont-gothic")
# Qt's own dialog texts in Japanese, which the window loads when the locale is Japanese.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION "divide a file into numbered pieces and join them back (window)
PELK divides a file into pieces of a fixed size, numbered NAME.001,
NAME.002 and so on, so that a file too large for one medium travels on
several, and joins such pieces back into the original file. Beside the
pieces it writes an info file, NAME.PLK, and on request a batch file that
joins the pieces on Windows without PELK. Every piece keeps the file's
times, and so does the joined file; joining never replaces an existing file.
.
This package holds the window, in English and Japanese, with its desktop
entry: opening a file from a file manager divides it beside itself, and
opening an info file joins its pieces. The package pelk-cli holds the
command-line program.")

set(CPACK_COMPONENTS_ALL cli)
if(TARGET pelk)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
foreach(component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${component} upper)
    set(PELK_PACKAGE ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(PELK_MAINTAINER ${CPACK_PACKAGE_CONTACT})
    set(doc ${PROJECT_BINARY_DIR}/doc/${PELK_PACKAGE})
    configure_file(${PROJECT_SOURCE_DIR}/desktop/debian/changelog.in ${doc}/changelog @ONLY)
    add_custom_command(OUTPUT ${doc}/changelog.gz
        COMMAND ${PELK_GZIP} -9n -c ${doc}/changelog > ${doc}/changelog.gz
        DEPENDS ${doc}/changelog)
    add_custom_target(changelog-${PELK_PACKAGE} ALL DEPENDS ${doc}/changelog.gz)
    install(FILES ${doc}/changelog.gz ${PROJECT_SOURCE_DIR}/desktop/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PELK_PACKAGE} COMPONENT ${component})
endforeach()

include(CPack)
