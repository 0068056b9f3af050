# The layer check reads every subfolder: a file planted deep in a layer's tree is refused as configuring
# refuses it, and the same file where its layer allows it passes. Run by ctest as
#   cmake -DPELK_SOURCE_DIR=... -P layer_scan_test.cmake
set(tree $ENV{TMPDIR}/layer-scan)
file(REMOVE_RECURSE ${tree})

# (layer, the file's place below it, its include, whether the check must refuse it)
set(cases
    "engine/digest|windows/deep/planted.cpp|#include <windows.h>|refused"
    "engine/set|sub/planted.h|#include <unistd.h>|refused"
    "recovery|windows/planted.cpp|#include <sys/mman.h>|refused"
    "cli|a/b/c/planted.cpp|#include \"../planted.h\"|refused"
    "language|sub/planted.cpp|#include <QString>|refused"
    "platform|windows/planted.cpp|#include <windows.h>|passes"
    "ui|sub/planted.cpp|#include <QString>|passes"
    "engine/set|sub/planted.cpp|#include <string>|passes")
set(failures 0)
foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 layer)
    list(GET fields 1 place)
    list(GET fields 2 include)
    list(GET fields 3 expected)
    file(REMOVE_RECURSE ${tree})
    file(WRITE ${tree}/${layer}/top.cpp "#include <string>\n")
    file(WRITE ${tree}/${layer}/${place} "${include}\n")
    string(REGEX REPLACE "/.*" "" top ${layer})
    execute_process(COMMAND ${CMAKE_COMMAND} -DPELK_SCAN_FOLDER=${tree}/${layer} -DPELK_SCAN_TOP=${top}
                            "-DPELK_QT_LAYERS=ui;forms;shell" -P ${PELK_SOURCE_DIR}/cmake/PelkLayerScan.cmake
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    if(expected STREQUAL "refused" AND (result EQUAL 0 OR NOT output MATCHES "${place}"))
        message(SEND_ERROR "${layer}/${place} (${include}) was not refused: ${output}")
        math(EXPR failures "${failures} + 1")
    elseif(expected STREQUAL "passes" AND NOT result EQUAL 0)
        message(SEND_ERROR "${layer}/${place} (${include}) was refused: ${output}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
file(REMOVE_RECURSE ${tree})
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) wrong")
endif()
