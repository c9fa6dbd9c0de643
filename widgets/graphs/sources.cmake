# The graphs and meters (part of libzel7a_widgets).

# The response models behind the graphs: the filter library, the EQ curve calculator with its
# shape tables, and the reverb and vintage-EQ models. Private to the library.
list(APPEND ZEL7A_PART_SOURCES
    IirFilter.cpp
    EqCurveCalculator.cpp
    ReverbModel.cpp
    ReverbTables.cpp
    VeqModel.cpp
)

# The EQ and graphic-EQ shape tables, written by tools/eqshapegen at build time.
set(ZEL7A_EQSHAPES_OUT ${PROJECT_BINARY_DIR}/generated/widgets/graphs/EqShapeTables.cpp)
add_custom_command(
    OUTPUT ${ZEL7A_EQSHAPES_OUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/widgets/graphs
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zel7a_eqshapegen> ${ZEL7A_EQSHAPES_OUT}
    DEPENDS zel7a_eqshapegen ${CMAKE_CURRENT_LIST_DIR}/EqShapeDesign.h
    COMMENT "Generating the EQ shape tables"
    VERBATIM)
list(APPEND ZEL7A_PART_SOURCES ${ZEL7A_EQSHAPES_OUT})

# The graphs and meters.
list(APPEND ZEL7A_PART_SOURCES
    GraphsCommon.cpp
    CMeter_zel7a.cpp
    CThresholdMeter_zel7a.cpp
    CEqCurve_zel7a.cpp
)
list(APPEND ZEL7A_PART_SOURCES
    CSurround_zel7a.cpp
    CTimeDisplay_zel7a.cpp
)
list(APPEND ZEL7A_PART_SOURCES
    CGEQCurve_zel7a.cpp
    CCompCurve_zel7a.cpp
)
list(APPEND ZEL7A_PART_SOURCES
    CReverbGraph_zel7a.cpp
)
list(APPEND ZEL7A_PART_SOURCES
    CVEQGraph_zel7a.cpp
)
