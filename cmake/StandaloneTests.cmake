# Smoke test of the built standalone application: starts it on a virtual X
# display, screenshots its window and closes it. The test binary runs under
# xvfb-run; the standalone's settings go to a temporary HOME.
find_program(XVFB_RUN xvfb-run)
find_package(X11 REQUIRED)

if(XVFB_RUN)
    vesperhaze_add_unit_tests(vesperhaze_standalone_tests
        SOURCES "${CMAKE_SOURCE_DIR}/tests/standalone/StandaloneSmokeTest.cpp"
        LAUNCHER "${XVFB_RUN};-a")
    target_compile_definitions(vesperhaze_standalone_tests PRIVATE
        VESPERHAZE_STANDALONE_BINARY="$<TARGET_FILE:Vesperhaze_Standalone>")
    target_link_libraries(vesperhaze_standalone_tests PRIVATE X11::X11)
    add_dependencies(vesperhaze_standalone_tests Vesperhaze_Standalone)
else()
    message(STATUS "xvfb-run not found: the standalone smoke test is not built")
endif()
