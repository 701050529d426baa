# libFuzzer target for the state loader; only in the sanitizer build, whose
# compile flags already carry the fuzzer's coverage instrumentation.
add_executable(vesperhaze_state_fuzzer "${CMAKE_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp")
target_include_directories(vesperhaze_state_fuzzer PRIVATE
    "${CMAKE_SOURCE_DIR}"
    $<TARGET_PROPERTY:Vesperhaze,INCLUDE_DIRECTORIES>)
target_compile_definitions(vesperhaze_state_fuzzer PRIVATE
    $<TARGET_PROPERTY:Vesperhaze,COMPILE_DEFINITIONS>)
target_link_libraries(vesperhaze_state_fuzzer PRIVATE Vesperhaze)
target_link_options(vesperhaze_state_fuzzer PRIVATE -fsanitize=fuzzer)
