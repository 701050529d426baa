find_package(GTest REQUIRED)
include(GoogleTest)

# Unit tests link the plug-in's shared-code library, so they exercise exactly
# what ships and reuse its compiled JUCE modules.
function(vesperhaze_add_unit_tests target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LAUNCHER" ${ARGN})
    add_executable(${target} ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/tests/helpers/TestMain.cpp")
    target_include_directories(${target} PRIVATE
        "${CMAKE_SOURCE_DIR}"
        $<TARGET_PROPERTY:Vesperhaze,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Vesperhaze,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Vesperhaze GTest::gtest GTest::gmock)
    if(ARG_LAUNCHER)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

file(GLOB VESPERHAZE_ENGINE_TESTS CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/tests/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/tests/engine/widener/*.cpp"
    "${CMAKE_SOURCE_DIR}/tests/engine/tone/*.cpp")
vesperhaze_add_unit_tests(vesperhaze_engine_tests SOURCES ${VESPERHAZE_ENGINE_TESTS})

# The editor tests also put the editor on screen: they run on a virtual X
# display when xvfb-run is there, and skip those checks without a display.
find_package(X11 REQUIRED)
find_program(XVFB_RUN xvfb-run)
file(GLOB VESPERHAZE_EDITOR_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/editor/*.cpp")
if(VESPERHAZE_EDITOR_TESTS)
    if(XVFB_RUN)
        vesperhaze_add_unit_tests(vesperhaze_editor_tests SOURCES ${VESPERHAZE_EDITOR_TESTS} LAUNCHER "${XVFB_RUN};-a")
    else()
        vesperhaze_add_unit_tests(vesperhaze_editor_tests SOURCES ${VESPERHAZE_EDITOR_TESTS})
    endif()
    target_link_libraries(vesperhaze_editor_tests PRIVATE X11::X11)
endif()

include(cmake/HostTests.cmake)
include(cmake/StandaloneTests.cmake)
