# The program's layers, lowest first; each folder is one library named pelk_FOLDER. A library links only
# layers listed before it, and its include path holds only its own folder, so including a folder that the
# library does not link fails to compile.
set(PELK_LAYERS language platform recovery engine cli res ui forms shell)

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

# Refuses a layer that links a layer above it, reaches past its include root with "../", or includes a
# system call's header outside platform/.
function(pelk_check_layers)
    set(below "")
    foreach(layer IN LISTS PELK_LAYERS)
        if(NOT TARGET pelk_${layer})
            list(APPEND below pelk_${layer})
            continue()
        endif()
        get_target_property(links pelk_${layer} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(link MATCHES "^pelk_" AND NOT link STREQUAL "pelk_flags" AND NOT link IN_LIST below)
                message(FATAL_ERROR "pelk_${layer} links ${link}, which is not a layer below it")
            endif()
        endforeach()
        file(GLOB sources ${PROJECT_SOURCE_DIR}/${layer}/*.h ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
        foreach(source IN LISTS sources)
            file(STRINGS ${source} escapes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
            if(escapes)
                message(FATAL_ERROR "${source} includes through \"../\": include \"folder/file.h\" instead")
            endif()
            # The system's own calls are the platform layer's: every other layer goes through it.
            if(NOT layer STREQUAL "platform")
                file(STRINGS ${source} system_calls REGEX
                    "^[ \t]*#[ \t]*include[ \t]*<(unistd|fcntl|io|dirent|sched|windows|sys/[a-z_]+)\\.h>")
                if(system_calls)
                    message(FATAL_ERROR "${source} includes a system header (${system_calls}): "
                        "put the call behind platform/")
                endif()
            endif()
        endforeach()
        list(APPEND below pelk_${layer})
    endforeach()
endfunction()
