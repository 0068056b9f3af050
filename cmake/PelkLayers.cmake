# The program's layers, lowest first; each folder is one library named pelk_FOLDER. A library links only
# layers listed before it, and its include path holds only its own folder, so including a folder that the
# library does not link fails to compile.
# win32 is the window on Windows, beside the Qt layers (ui, forms, shell) that no Windows build has.
set(PELK_LAYERS language platform recovery engine cli res model ui forms shell win32)
# The layers that may use Qt; every layer below them builds without it, so that any front end can use them.
set(PELK_QT_LAYERS ui forms shell)
# The engine's rooms, lowest first, each a library pelk_engine_ROOM in engine/ROOM under the same rule; the
# layer pelk_engine is all of them.
set(PELK_ENGINE_ROOMS messages write digest set publish checksums recover verify divide join)

# Gives `target` an include root of its own that holds one entry, its folder (the current one, or the one
# given), so that its users write "folder/file.h" and reach nothing else of the source tree through it.
function(pelk_export_own_folder target)
    set(folder_path ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGC GREATER 1)
        set(folder_path ${ARGV1})
    endif()
    get_filename_component(folder ${folder_path} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder_path} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# Gives the engine's room `target` (pelk_engine_ROOM, made in engine/ROOM) an include root that holds only
# engine/ROOM, so that its users write "engine/ROOM/file.h" and reach no room they do not link.
function(pelk_export_room target)
    get_filename_component(room ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root}/engine)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/engine/${room} SYMBOLIC)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/PelkLayerScan.cmake)

# Refuses a layer that links a layer above it, or one of whose files (in any subfolder) reaches past its
# include root with "../", includes a system call's header outside platform/, or includes a Qt header outside
# the Qt layers (PelkLayerScan.cmake).
function(pelk_check_layers)
    set(below "")
    set(checked "")
    foreach(layer IN LISTS PELK_LAYERS)
        if(layer STREQUAL "engine")
            foreach(room IN LISTS PELK_ENGINE_ROOMS)
                list(APPEND checked engine/${room})
            endforeach()
        endif()
        list(APPEND checked ${layer})
    endforeach()
    foreach(layer IN LISTS checked)
        string(REPLACE "/" "_" target pelk_${layer})
        if(NOT TARGET ${target})
            list(APPEND below ${target})
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        foreach(link IN LISTS links)
            if(link MATCHES "^pelk_" AND NOT link STREQUAL "pelk_flags" AND NOT link IN_LIST below)
                message(FATAL_ERROR "${target} links ${link}, which is not a layer below it")
            endif()
        endforeach()
        string(REGEX REPLACE "/.*" "" top ${layer})
        pelk_scan_layer(${PROJECT_SOURCE_DIR}/${layer} ${top} "${PELK_QT_LAYERS}")
        list(APPEND below ${target})
    endforeach()
endfunction()
