# The Windows package: the window pelk.exe and pelk-cli.exe with their README text in pelk-cli-VERSION-win64.zip. `cmake --build DIR
# --target windows-zip` makes it beside the build's executables.
set(PELK_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/pelk-cli-${PROJECT_VERSION}-win64.zip)
set(PELK_WINDOWS_STAGE ${PROJECT_BINARY_DIR}/windows-zip)
configure_file(${PROJECT_SOURCE_DIR}/cli/windows/README.txt ${PELK_WINDOWS_STAGE}/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${PELK_WINDOWS_ZIP}
    COMMAND ${CMAKE_STRIP} -o ${PELK_WINDOWS_STAGE}/pelk-cli.exe $<TARGET_FILE:pelk-cli>
    COMMAND ${CMAKE_STRIP} -o ${PELK_WINDOWS_STAGE}/pelk.exe $<TARGET_FILE:pelk>
    COMMAND ${CMAKE_COMMAND} -E rm -f ${PELK_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${PELK_WINDOWS_STAGE} ${CMAKE_COMMAND} -E tar cf ${PELK_WINDOWS_ZIP}
        --format=zip pelk.exe pelk-cli.exe README.txt
    DEPENDS pelk pelk-cli ${PELK_WINDOWS_STAGE}/README.txt
    COMMENT "Packing ${PELK_WINDOWS_ZIP}")
add_custom_target(windows-zip ALL DEPENDS ${PELK_WINDOWS_ZIP})
