# One INTERFACE target carries the flags that every PELK target links.
add_library(pelk_flags INTERFACE)
target_compile_options(pelk_flags INTERFACE
    -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Wshadow -Wpedantic)
if(PELK_WERROR)
    target_compile_options(pelk_flags INTERFACE -Werror)
endif()
target_compile_definitions(pelk_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS _FILE_OFFSET_BITS=64)
if(PELK_WITH_SANITIZERS)
    target_compile_options(pelk_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(pelk_flags INTERFACE -fsanitize=address,undefined)
endif()
if(PELK_WITH_TSAN)
    target_compile_options(pelk_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(pelk_flags INTERFACE -fsanitize=thread)
endif()
if(PELK_BUILD_FUZZERS)
    # Coverage feedback for libFuzzer in every library a fuzz target links, and the sanitizers that turn a
    # quiet memory fault or undefined behaviour into a finding.
    target_compile_options(pelk_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(pelk_flags INTERFACE -fsanitize=address,undefined)
endif()

# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on (stack protector,
# fortified functions, read-only relocations bound at start), in optimised builds without sanitizers: the
# packages are built from these. Its -g and -O are left to the build type.
find_program(PELK_DPKG_BUILDFLAGS dpkg-buildflags)
if(PELK_DPKG_BUILDFLAGS AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT WIN32 AND NOT PELK_WITH_SANITIZERS AND NOT PELK_WITH_TSAN AND NOT PELK_BUILD_FUZZERS)
    set(pelk_hardening_default ON)
else()
    set(pelk_hardening_default OFF)
endif()
option(PELK_DEBIAN_HARDENING "Build with the hardening flags of dpkg-buildflags" ${pelk_hardening_default})
if(PELK_DEBIAN_HARDENING AND NOT WIN32) # Debian's flags are for Debian's toolchain
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${PELK_DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
        if(kind STREQUAL LDFLAGS)
            target_link_options(pelk_flags INTERFACE ${flags})
        else()
            target_compile_options(pelk_flags INTERFACE ${flags})
        endif()
    endforeach()
    # GCC 12 at -O3 with fortified functions warns of overlapping copies inside std::string's own
    # concatenation, which cannot overlap (its bug 105329); the warning would stop a warnings-as-errors build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(pelk_flags INTERFACE -Wno-restrict)
    endif()
endif()
if(WIN32)
    # Windows 10's API; wide-character calls only, never the ANSI ones by accident; the C++ and C run-times
    # linked in, so that the executables need no DLLs beside them.
    target_compile_definitions(pelk_flags INTERFACE
        _WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
    target_link_options(pelk_flags INTERFACE -static)
    # The cross-compiler's GCC 12 warns of an overlap inside std::string's operator+ that cannot happen
    # (GCC bug 105329) wherever a literal is prefixed to a temporary string.
    target_compile_options(pelk_flags INTERFACE -Wno-restrict)
endif()
