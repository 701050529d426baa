# JUCE 8.0.6 as unpacked by scripts/setup.
set(VESPERHAZE_JUCE_DIR "${CMAKE_SOURCE_DIR}/.deps/juce-8.0.6+ds-2" CACHE PATH "JUCE source tree")
if(NOT EXISTS "${VESPERHAZE_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "JUCE not found in ${VESPERHAZE_JUCE_DIR}: run scripts/setup first")
endif()
add_subdirectory("${VESPERHAZE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# juce::dsp::FFT runs on FFTW's static single-precision library when this is on,
# on JUCE's built-in engine when it is off. Outputs differ only by float rounding.
option(VESPERHAZE_USE_FFTW "Use FFTW as the engine of juce::dsp::FFT" ON)
if(VESPERHAZE_USE_FFTW)
    find_library(VESPERHAZE_FFTW3F_STATIC NAMES libfftw3f.a REQUIRED)
    set(VESPERHAZE_FFT_DEFINITIONS JUCE_DSP_USE_STATIC_FFTW=1)
    set(VESPERHAZE_FFT_LIBRARIES ${VESPERHAZE_FFTW3F_STATIC})
else()
    set(VESPERHAZE_FFT_DEFINITIONS JUCE_DSP_USE_STATIC_FFTW=0)
    set(VESPERHAZE_FFT_LIBRARIES "")
endif()

# Settings shared by every target that compiles JUCE modules.
add_library(vesperhaze_juce_options INTERFACE)
target_compile_definitions(vesperhaze_juce_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    ${VESPERHAZE_FFT_DEFINITIONS}
    JUCE_MODAL_LOOPS_PERMITTED=1)
target_link_libraries(vesperhaze_juce_options INTERFACE ${VESPERHAZE_FFT_LIBRARIES} png jpeg z)
