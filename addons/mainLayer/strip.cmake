# The input channel strip as a static library of position-independent
# objects, so that the add-on links it and the strip tests build it alone.
# Include it once (guarded): the add-on's CMakeLists and the strip tests both
# may.
if(NOT TARGET zel7a_mainlayer_strip)
    add_library(zel7a_mainlayer_strip STATIC
        ${CMAKE_CURRENT_LIST_DIR}/CLayerChannel.h
        ${CMAKE_CURRENT_LIST_DIR}/CLayerChannel.cpp)
    set_target_properties(zel7a_mainlayer_strip PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON)
    target_include_directories(zel7a_mainlayer_strip PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(zel7a_mainlayer_strip PUBLIC zel7a_addon_windows zel7a_widgets zel7a_memapi zel7a_utilities Qt6::Widgets)
    zel7a_use_pch(zel7a_mainlayer_strip zel7a_pch_qt)
endif()
