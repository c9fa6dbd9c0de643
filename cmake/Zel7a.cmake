# Build helpers shared by every folder.

if(ZEL7A_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ZEL7A_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZEL7A_FUZZ needs clang")
    endif()
    # Coverage feedback for the fuzzers reaches into the libraries they call.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# zel7a_deliverable(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [ADDON])
#
# One shipped shared library lib<name>.so, built from an object library.
# <name>_static wraps the same objects for tests, which need the symbols that
# the shared library keeps hidden. The sources define <NAME>_BUILD, which the
# library's export header uses.
function(zel7a_deliverable name)
    cmake_parse_arguments(D "ADDON" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    string(TOUPPER "${name}" upper)
    add_library(${name}_obj OBJECT ${D_SOURCES})
    set_target_properties(${name}_obj PROPERTIES AUTOMOC ON AUTORCC ON)
    target_include_directories(${name}_obj PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_definitions(${name}_obj PRIVATE ${upper}_BUILD)
    target_link_libraries(${name}_obj PUBLIC ${D_PUBLIC_LIBS} PRIVATE ${D_PRIVATE_LIBS})

    add_library(${name} SHARED)
    target_link_libraries(${name} PUBLIC ${name}_obj ${D_PUBLIC_LIBS} PRIVATE ${D_PRIVATE_LIBS})
    if(D_ADDON)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZEL7A_ADDON_OUTPUT_DIRECTORY})
    endif()

    add_library(${name}_static STATIC)
    target_link_libraries(${name}_static PUBLIC ${name}_obj ${D_PUBLIC_LIBS} ${D_PRIVATE_LIBS})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt.
macro(zel7a_add_subdirs)
    file(GLOB _zel7a_subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _zel7a_subdirs)
    foreach(_zel7a_dir IN LISTS _zel7a_subdirs)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_zel7a_dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_zel7a_dir}/CMakeLists.txt)
            add_subdirectory(${_zel7a_dir})
        endif()
    endforeach()
endmacro()

# A deliverable spread over several folders (the console and widget
# libraries): each folder lists its part in sources.cmake, which appends to
# ZEL7A_PART_SOURCES (paths relative to that folder), ZEL7A_PART_PUBLIC_LIBS
# and ZEL7A_PART_PRIVATE_LIBS. Folders may also add generated sources.
macro(zel7a_collect_parts)
    set(ZEL7A_COLLECTED_SOURCES)
    set(ZEL7A_PART_PUBLIC_LIBS)
    set(ZEL7A_PART_PRIVATE_LIBS)
    foreach(_zel7a_part ${ARGN})
        set(ZEL7A_PART_SOURCES)
        set(ZEL7A_PART_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${_zel7a_part})
        if(EXISTS ${ZEL7A_PART_DIR}/sources.cmake)
            include(${ZEL7A_PART_DIR}/sources.cmake)
            foreach(_zel7a_src IN LISTS ZEL7A_PART_SOURCES)
                if(IS_ABSOLUTE ${_zel7a_src})
                    list(APPEND ZEL7A_COLLECTED_SOURCES ${_zel7a_src})
                else()
                    list(APPEND ZEL7A_COLLECTED_SOURCES ${ZEL7A_PART_DIR}/${_zel7a_src})
                endif()
            endforeach()
        endif()
    endforeach()
endmacro()

# Sets <out> to those of the given targets that exist, so that a folder can
# name the libraries it will link once they are built.
function(zel7a_existing_targets out)
    set(found)
    foreach(t ${ARGN})
        if(TARGET ${t} OR t MATCHES "::")
            list(APPEND found ${t})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
