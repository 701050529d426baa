# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build, plus the
# coverage instrumentation libFuzzer needs, so one build folder serves both the
# sanitized engine tests and the state fuzzer. Clang only. Any report ends the
# run (-fno-sanitize-recover). Built as RelWithDebInfo at -O1: fast enough for
# the stress test, readable stack traces.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VESPERHAZE_SANITIZE needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()

set(CMAKE_C_FLAGS_RELWITHDEBINFO   "-O1 -g -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g -DNDEBUG")

set(VESPERHAZE_SANITIZER_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
add_compile_options(${VESPERHAZE_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
add_link_options(${VESPERHAZE_SANITIZER_FLAGS})
