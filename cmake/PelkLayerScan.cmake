# The check of one layer's (or room's) files, every subfolder included: no include through "../", no system
# call's header outside platform/, no Qt header outside the Qt layers. pelk_check_layers() runs it for each
# layer while configuring; it also runs alone, as its test does:
#   cmake -DPELK_SCAN_FOLDER=DIR -DPELK_SCAN_TOP=LAYER "-DPELK_QT_LAYERS=ui;forms;shell" -P cmake/PelkLayerScan.cmake
# and then ends with an error where configuring would stop.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25) # the project's policies, IN_LIST among them
endif()

# Stops with an error naming the first file below `folder` that breaks a rule of layer `top`.
function(pelk_scan_layer folder top qt_layers)
    file(GLOB_RECURSE sources ${folder}/*.h ${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} escapes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
        if(escapes)
            message(FATAL_ERROR "${source} includes through \"../\": include \"folder/file.h\" instead")
        endif()
        # The system's own calls are the platform layer's: every other layer goes through it. The Win32
        # window's toolkit is the system's interface itself.
        if(NOT top STREQUAL "platform" AND NOT top STREQUAL "win32")
            file(STRINGS ${source} system_calls REGEX
                "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|io|dirent|sched|windows|bcrypt|sys/[a-z_]+)\\.h>")
            if(system_calls)
                message(FATAL_ERROR "${source} includes a system header (${system_calls}): "
                    "put the call behind platform/")
            endif()
        endif()
        if(NOT top IN_LIST qt_layers)
            file(STRINGS ${source} qt_headers REGEX "^[ \t]*#[ \t]*include[ \t]*<Q[A-Za-z]*(/[A-Za-z]+)?>")
            if(qt_headers)
                message(FATAL_ERROR "${source} includes a Qt header (${qt_headers}): only the layers "
                    "${qt_layers} use Qt")
            endif()
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PELK_SCAN_FOLDER)
    pelk_scan_layer(${PELK_SCAN_FOLDER} ${PELK_SCAN_TOP} "${PELK_QT_LAYERS}")
endif()
