# A console host built on JUCE's own VST3 hosting loads the built plug-in the
# way a DAW does. It compiles its own JUCE with hosting switched on.
# The bundle is three levels above the module binary (Contents/<arch>/Vesperhaze.so).
set(VESPERHAZE_VST3_BINARY "$<TARGET_FILE:Vesperhaze_VST3>")

file(GLOB VESPERHAZE_HOST_TESTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/host/*.cpp")
add_executable(vesperhaze_host_tests ${VESPERHAZE_HOST_TESTS} "${CMAKE_SOURCE_DIR}/tests/helpers/TestMain.cpp")
target_include_directories(vesperhaze_host_tests PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(vesperhaze_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    VESPERHAZE_VST3_BINARY="${VESPERHAZE_VST3_BINARY}")
target_link_libraries(vesperhaze_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    GTest::gtest
    X11::X11
    png jpeg z)
add_dependencies(vesperhaze_host_tests Vesperhaze_VST3)

# The editor tests open windows: run the binary on a virtual X display.
find_package(X11 REQUIRED)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
    set_target_properties(vesperhaze_host_tests PROPERTIES CROSSCOMPILING_EMULATOR "${XVFB_RUN};-a")
endif()
gtest_discover_tests(vesperhaze_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
