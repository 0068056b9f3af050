# The window on a desktop, included by app/CMakeLists.txt: the launcher and its entry, the info file's type,
# the icons, the software-centre listing and the manual page, all in the package of the window.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(${PROJECT_SOURCE_DIR}/desktop/manual_pages.cmake)

set(pelk_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(pelk_icon_files)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND pelk_icon_files ${pelk_icon_dir}/hicolor/${size}x${size}/apps/pelk.png
        ${pelk_icon_dir}/hicolor/${size}x${size}/mimetypes/application-x-pelk-info.png)
endforeach()
list(APPEND pelk_icon_files ${pelk_icon_dir}/hicolor/scalable/apps/pelk.svg
    ${pelk_icon_dir}/hicolor/scalable/mimetypes/application-x-pelk-info.svg)
add_custom_command(OUTPUT ${pelk_icon_files}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_desktop_icons.py ${pelk_icon_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_desktop_icons.py
    COMMENT "Drawing the desktop icons")
add_custom_target(pelk-icons ALL DEPENDS ${pelk_icon_files})
install(DIRECTORY ${pelk_icon_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT window)

install(PROGRAMS ${PROJECT_SOURCE_DIR}/desktop/pelk-open DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/pelk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/mime/pelk.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    COMPONENT window)
configure_file(${PROJECT_SOURCE_DIR}/desktop/metainfo/org.nlq.pelk.metainfo.xml
    ${CMAKE_CURRENT_BINARY_DIR}/org.nlq.pelk.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.nlq.pelk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT window)

configure_file(${PROJECT_SOURCE_DIR}/desktop/man/pelk.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/pelk.1 @ONLY)
pelk_compress_manual_page(${CMAKE_CURRENT_BINARY_DIR}/man/pelk.1 window)
# pelk-open is described on the same page.
file(CREATE_LINK pelk.1.gz ${CMAKE_CURRENT_BINARY_DIR}/man/pelk-open.1.gz SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/pelk-open.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT window)

# A plain `cmake --install` registers the type in the prefix at once; a package leaves that to the
# system's triggers, which is why this is a component of its own that no package contains.
install(CODE "set(pelk_datadir \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT register)
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        find_program(PELK_UPDATE_MIME update-mime-database)
        find_program(PELK_UPDATE_DESKTOP update-desktop-database)
        if(PELK_UPDATE_MIME)
            execute_process(COMMAND ${PELK_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/${pelk_datadir}/mime")
        endif()
        if(PELK_UPDATE_DESKTOP)
            execute_process(COMMAND ${PELK_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/${pelk_datadir}/applications")
        endif()
    endif()
]] COMPONENT register)
