# Embedded images and fonts, compiled into the byte arrays of BinaryData.h
# (target vesperhaze_assets). Each array is named after its file, so the files
# below carry the names the editor's code refers to.
#
# Images are committed under assets/images/ (made by tools/imagegen). Fonts come
# from the npm packages pinned in assets/fonts/, installed by scripts/setup; they
# are copied here under their embedded names, with their licences beside them
# (configure_file touches a copy only when its content changes).

set(VESPERHAZE_FONT_PACKAGES "${CMAKE_SOURCE_DIR}/assets/fonts/node_modules/@expo-google-fonts")
set(VESPERHAZE_ASSET_BUILD_DIR "${CMAKE_BINARY_DIR}/assets")

# embedded name | package folder | file inside the package
set(VESPERHAZE_FONTS
    "Oxanium-Bold.ttf|oxanium|700Bold/Oxanium_700Bold.ttf"
    "BarlowCondensed-Light.ttf|barlow-condensed|300Light/BarlowCondensed_300Light.ttf"
    "BarlowCondensed-Medium.ttf|barlow-condensed|500Medium/BarlowCondensed_500Medium.ttf"
    "Rajdhani-Medium.ttf|rajdhani|500Medium/Rajdhani_500Medium.ttf")

set(VESPERHAZE_FONT_FILES)
foreach(entry IN LISTS VESPERHAZE_FONTS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 embedded_name)
    list(GET fields 1 package)
    list(GET fields 2 package_file)
    set(source "${VESPERHAZE_FONT_PACKAGES}/${package}/${package_file}")
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "Font ${source} is missing: run scripts/setup (npm ci in assets/fonts)")
    endif()
    configure_file("${source}" "${VESPERHAZE_ASSET_BUILD_DIR}/fonts/${embedded_name}" COPYONLY)
    configure_file("${VESPERHAZE_FONT_PACKAGES}/${package}/LICENSE_FONT"
                   "${VESPERHAZE_ASSET_BUILD_DIR}/fonts/OFL-${package}.txt" COPYONLY)
    list(APPEND VESPERHAZE_FONT_FILES "${VESPERHAZE_ASSET_BUILD_DIR}/fonts/${embedded_name}")
endforeach()

set(VESPERHAZE_IMAGE_FILES
    "${CMAKE_SOURCE_DIR}/assets/images/background.png"
    "${CMAKE_SOURCE_DIR}/assets/images/ferl_logo.png"
    "${CMAKE_SOURCE_DIR}/assets/images/Quorvel-rect-off.png"
    "${CMAKE_SOURCE_DIR}/assets/images/Quorvel-rect-on.png"
    "${CMAKE_SOURCE_DIR}/assets/images/Quorvel-knob.png"
    "${CMAKE_SOURCE_DIR}/assets/images/Talvish-slider_thumb.png")

# What juce_add_binary_data does, except that the list of input files is only
# rewritten when it changes: JUCE's own rewrites it on every configure, and the
# build then regenerates and recompiles every array although nothing changed.
function(vesperhaze_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE" "SOURCES" ${ARGN})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode")
    set(input_file_list "${folder}/input_file_list")
    file(MAKE_DIRECTORY "${folder}")

    set(outputs)
    list(LENGTH ARG_SOURCES count)
    foreach(index RANGE 1 ${count})
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()
    list(APPEND outputs "${folder}/BinaryData.h")

    list(JOIN ARG_SOURCES "\n" lines)
    file(GENERATE OUTPUT "${input_file_list}" CONTENT "${lines}\n")

    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${ARG_NAMESPACE}" BinaryData.h "${folder}" "${input_file_list}"
        DEPENDS "${input_file_list}" ${ARG_SOURCES}
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_compile_definitions(${target} INTERFACE JUCE_TARGET_HAS_BINARY_DATA=1)
endfunction()

vesperhaze_add_binary_data(vesperhaze_assets
    NAMESPACE BinaryData
    SOURCES
        ${VESPERHAZE_IMAGE_FILES}
        ${VESPERHAZE_FONT_FILES})

# The generator of the committed images. Not part of the normal build:
#   cmake --build build --target vesperhaze_imagegen && build/vesperhaze_imagegen assets/images
file(GLOB VESPERHAZE_IMAGEGEN_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/imagegen/*.cpp")
juce_add_console_app(vesperhaze_imagegen PRODUCT_NAME "vesperhaze_imagegen")
set_target_properties(vesperhaze_imagegen PROPERTIES
    EXCLUDE_FROM_ALL TRUE
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
target_sources(vesperhaze_imagegen PRIVATE ${VESPERHAZE_IMAGEGEN_SOURCES})
target_link_libraries(vesperhaze_imagegen PRIVATE
    juce::juce_graphics
    vesperhaze_juce_options
    juce::juce_recommended_config_flags)
