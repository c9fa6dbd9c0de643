# zel7a_addon_images(<deliverable> <add-on name> [SCAN dir ...])
#
# Draws the add-on's images from tools/artgen/manifest/<add-on name>.txt at
# build time and compiles them into the deliverable as the Qt resource
# "<add-on name>_images" under ":/MimeSourceFactory_zel7a_<add-on name>"
# (the add-on declares ZEL7A_ADDON_IMAGES(variable, <add-on name>)), with the
# index of the folder's names, zel7a_pictureIndex_<add-on name>(), written
# from the same lists as the resources (platform/utilities/PictureIndex.h).
# SCAN names the source folders whose image names the checks compare with
# the manifest (default: the calling folder).
set(ZEL7A_ARTGEN_MANIFEST_DIR ${CMAKE_CURRENT_LIST_DIR}/manifest CACHE INTERNAL "")
set(ZEL7A_ARTGEN_IMAGES_DIR ${PROJECT_BINARY_DIR}/generated/images CACHE INTERNAL "")
# How rcc stores the pictures in the resources (the benchmarks store their
# references' pictures the same way): compressed, as their pixels take some
# 30 times the room of their PNG files; uncompressing them is quick.
set(ZEL7A_PICTURE_RCC_OPTIONS --compress-algo zstd CACHE INTERNAL "")
# The generator's run at build time. A ThreadSanitizer build instruments it too, but what that
# build judges is its tests (scripts/run-tsan), which carry what Qt orders between threads; the
# generator runs without that, and its reports would only stop the build of every add-on.
set(ZEL7A_ARTGEN_ENV QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
if(ZEL7A_TSAN)
    list(APPEND ZEL7A_ARTGEN_ENV TSAN_OPTIONS=report_bugs=0)
endif()
set(ZEL7A_ARTGEN_ENV ${ZEL7A_ARTGEN_ENV} CACHE INTERNAL "")

function(zel7a_addon_images target addon)
    # STATIC: the images of a static library that no add-on ships yet; the
    # built add-on check (which loads the add-on) skips it.
    cmake_parse_arguments(A "STATIC" "" "SCAN" ${ARGN})
    if(NOT A_SCAN)
        set(A_SCAN ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(manifest ${ZEL7A_ARTGEN_MANIFEST_DIR}/${addon}.txt)
    set(out ${ZEL7A_ARTGEN_IMAGES_DIR}/${addon})
    set(collection MimeSourceFactory_zel7a_${addon})
    set(qrc ${out}/${addon}_images.qrc)
    set(cpp ${out}/qrc_${addon}_images.cpp)
    set(index ${out}/${addon}_picture_index.cpp)
    set(index_function zel7a_pictureIndex_${addon})
    file(STRINGS ${manifest} rows REGEX "^[ \t]*[^# \t]")
    if(NOT rows)
        # A collection without images: Qt's resource compiler would warn of an empty resource
        # file on every build, so the functions that register it are written here, registering
        # nothing. An image added to the manifest makes CMake look again.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
        set(cpp ${out}/${addon}_no_images.cpp)
        file(CONFIGURE OUTPUT ${cpp} CONTENT
"// The image collection ${addon} holds no image: nothing to register.
int qInitResources_${addon}_images();
int qCleanupResources_${addon}_images();
int qInitResources_${addon}_images() { return 1; }
int qCleanupResources_${addon}_images() { return 1; }
")
        set(index ${out}/${addon}_no_picture_index.cpp)
        file(CONFIGURE OUTPUT ${index} CONTENT
"// The image collection ${addon} holds no image: its index names none.
#include \"platform/utilities/PictureIndex.h\"

const NS_Utilities::PictureIndex& ${index_function}();
const NS_Utilities::PictureIndex& ${index_function}() {
    static constexpr NS_Utilities::PictureIndex index{nullptr, 0};
    return index;
}
")
    else()
        add_custom_command(
            OUTPUT ${cpp} ${index}
            COMMAND ${CMAKE_COMMAND} -E env ${ZEL7A_ARTGEN_ENV}
                    $<TARGET_FILE:zel7a_artgen> --manifest ${manifest} --out ${out}/pictures
                    --collection ${collection} --qrc ${qrc}
                    --index ${index} --index-function ${index_function}
            COMMAND $<TARGET_FILE:Qt6::rcc> ${ZEL7A_PICTURE_RCC_OPTIONS} --name ${addon}_images --output ${cpp} ${qrc}
            DEPENDS zel7a_artgen ${manifest}
            COMMENT "Drawing the images of ${addon}"
            VERBATIM)
    endif()
    set_source_files_properties(${cpp} ${index} PROPERTIES GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target}_obj PRIVATE ${cpp} ${index})
    target_include_directories(${target}_obj PRIVATE ${PROJECT_SOURCE_DIR})
    if(A_STATIC)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY ZEL7A_IMAGE_ADDONS ${target})
    # What the image checks read: the manifest and the folders that name images.
    file(WRITE ${out}/addon.txt "manifest=${manifest}\nlibrary=lib${target}.so\n")
    foreach(dir IN LISTS A_SCAN)
        file(APPEND ${out}/addon.txt "scan=${dir}\n")
    endforeach()
endfunction()
