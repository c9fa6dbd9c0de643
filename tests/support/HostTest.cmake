# zel7a_host_test(<name> SOURCES ... [ADDONS target...] [DEPENDS target...] [LIBS ...] [DEFINES ...]
#                 [STUB_ADDONS] [TIMEOUT s] [PICTURES_2X [gtest filter]])
# A GUI test of the host with the console library, the console peer as the console. It links the
# host, the peer, the controls and QTest, reaches tests/host's headers, knows the built add-ons'
# folder and the console library (with STUB_ADDONS the host's stub add-ons too), and builds after
# the console library, ADDONS and DEPENDS (targets the tree defines later). Nothing is registered
# where the peer, the console library or one of ADDONS is not built. PICTURES_2X runs the binary
# again at device pixel ratio 2: all of it, or the tests the filter names.
include_guard(GLOBAL)

function(zel7a_host_test name)
    cmake_parse_arguments(H "STUB_ADDONS" "TIMEOUT;PICTURES_2X" "SOURCES;ADDONS;DEPENDS;LIBS;DEFINES" ${ARGN})
    if(NOT TARGET zel7a_console OR NOT EXISTS ${PROJECT_SOURCE_DIR}/tests/support/consolepeer/CMakeLists.txt)
        return()
    endif()
    foreach(addon IN LISTS H_ADDONS)
        if(NOT TARGET ${addon})
            return()
        endif()
    endforeach()
    find_package(Qt6 REQUIRED COMPONENTS Test)
    set(timeout "")
    if(H_TIMEOUT)
        set(timeout TIMEOUT ${H_TIMEOUT})
    endif()
    zel7a_test(${name} GUI ${timeout}
        SOURCES ${H_SOURCES}
        LIBS zel7a_host_core zel7a_console_peer zel7a_widgets Qt6::Test ${H_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/host)
    target_compile_definitions(${name} PRIVATE
        ZEL7A_ADDON_DIR="${ZEL7A_ADDON_OUTPUT_DIRECTORY}"
        ZEL7A_CONSOLE_LIBRARY="$<TARGET_FILE:zel7a_console>"
        ${H_DEFINES})
    add_dependencies(${name} zel7a_console ${H_ADDONS} ${H_DEPENDS})
    if(H_STUB_ADDONS)
        target_compile_definitions(${name} PRIVATE ZEL7A_STUB_ADDON_DIR="${ZEL7A_STUB_ADDON_DIR}")
        add_dependencies(${name} ${ZEL7A_STUB_ADDONS})
    endif()
    if(DEFINED H_PICTURES_2X OR "PICTURES_2X" IN_LIST H_KEYWORDS_MISSING_VALUES)
        set(filter "")
        if(H_PICTURES_2X)
            set(filter --gtest_filter=${H_PICTURES_2X})
        endif()
        add_test(NAME ${name}_2x COMMAND ${name} ${filter})
        math(EXPR timeout_2x "600 * ${ZEL7A_TIMEOUT_FACTOR}")
        set_tests_properties(${name}_2x PROPERTIES TIMEOUT ${timeout_2x} ENVIRONMENT "${ZEL7A_TEST_ENV};QT_SCALE_FACTOR=2")
    endif()
endfunction()
