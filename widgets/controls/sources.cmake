# The parameter-bound controls (part of libzel7a_widgets).
list(APPEND ZEL7A_PART_SOURCES
    ControlsCommon.cpp
    PendingTarget.cpp
    MomentaryKey.cpp
    TCacheServer.cpp
    CDial_zel7a.cpp
    CSlider_zel7a.cpp
    CFader_zel7a.cpp
    COnOffButton_zel7a.cpp
    CLabelDisplay_zel7a.cpp
    CRadioButton_zel7a.cpp
    CFrame_zel7a.cpp
    CStateDisplayMulti_zel7a.cpp
    C48V_zel7a.cpp
    CSelectButton_zel7a.cpp)

# The pop-up selector, state displays, pull-down menu, text slider, name
# editor, tab widget, transparent and movie labels.
list(APPEND ZEL7A_PART_SOURCES
    CPopup_zel7a.cpp
    CNameEditor_zel7a.cpp
    StateDisplayWidget_zel7a.cpp
    CPullDownMenu_zel7a.cpp
    CTextSlider_zel7a.cpp
    CTabWidget_zel7a.cpp
    CTransLabel_zel7a.cpp
    CMovieWidget_zel7a.cpp)

# The library manager's tab strip and sliding menu, the patch matrix and the
# column of aux sends.
list(APPEND ZEL7A_PART_SOURCES
    CKNTabWidget_zel7a.cpp
    CAnimMenu_zel7a.cpp
    CGrid_zel7a.cpp
    CCompositeAux_zel7a.cpp)
list(APPEND ZEL7A_PART_SOURCES
    ListDragData.cpp
    CListWidge_zel7a.cpp
    CListWidgeOps.cpp
    CListWidgeDrop.cpp
    CListWidgeNav.cpp)
