# Desktop integration, included by app/CMakeLists.txt: the launcher entry, and the application icon in the
# hicolor theme at the sizes it is drawn in, exported from the same artwork the window uses.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(pelk-export-icon ${PROJECT_SOURCE_DIR}/desktop/export_icon.cpp)
target_link_libraries(pelk-export-icon PRIVATE Qt6::Gui pelk_flags)

set(pelk_icon_pngs)
foreach(size 16 32)
    set(xpm ${PROJECT_SOURCE_DIR}/res/icons/pelk${size}.xpm)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/pelk.png)
    add_custom_command(OUTPUT ${png}
        COMMAND pelk-export-icon ${xpm} ${png}
        DEPENDS pelk-export-icon ${xpm}
        COMMENT "Exporting the ${size}x${size} application icon")
    list(APPEND pelk_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(pelk-icons ALL DEPENDS ${pelk_icon_pngs})

install(FILES ${PROJECT_SOURCE_DIR}/desktop/pelk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
