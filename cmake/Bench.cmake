# Google Benchmark programs for the audio engine. They link the plug-in's
# shared-code library, so they time exactly what ships. Run them with
# scripts/bench; they are not part of the test suite.
find_package(benchmark REQUIRED)

file(GLOB VESPERHAZE_BENCH_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
add_executable(vesperhaze_bench ${VESPERHAZE_BENCH_SOURCES})
target_include_directories(vesperhaze_bench PRIVATE
    "${CMAKE_SOURCE_DIR}"
    $<TARGET_PROPERTY:Vesperhaze,INCLUDE_DIRECTORIES>)
target_compile_definitions(vesperhaze_bench PRIVATE
    $<TARGET_PROPERTY:Vesperhaze,COMPILE_DEFINITIONS>)
target_link_libraries(vesperhaze_bench PRIVATE Vesperhaze benchmark::benchmark)
