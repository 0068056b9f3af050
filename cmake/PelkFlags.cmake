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
