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
