# The plug-in: VST3 and standalone built from one shared-code library, which
# the tests link as well.
juce_add_plugin(Vesperhaze
    PRODUCT_NAME "Vesperhaze"
    COMPANY_NAME "Ferlwick"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Ferl
    PLUGIN_CODE Vphz
    FORMATS VST3 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB VESPERHAZE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/engine/widener/*.cpp"
    "${CMAKE_SOURCE_DIR}/engine/tone/*.cpp"
    "${CMAKE_SOURCE_DIR}/editor/*.cpp")
target_sources(Vesperhaze PRIVATE ${VESPERHAZE_SOURCES})
target_include_directories(Vesperhaze PUBLIC "${CMAKE_SOURCE_DIR}")

target_link_libraries(Vesperhaze
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        vesperhaze_juce_options
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
if(TARGET vesperhaze_assets)
    target_link_libraries(Vesperhaze PRIVATE vesperhaze_assets)
endif()

target_compile_definitions(Vesperhaze PUBLIC
    JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE=0)
