# Build helpers shared by every folder.

if(ZEL7A_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
    add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer (scripts/run-tsan): a build of its own, since it cannot be
# combined with AddressSanitizer or the fuzzers.
if(ZEL7A_TSAN)
    if(ZEL7A_SANITIZE OR ZEL7A_FUZZ)
        message(FATAL_ERROR "ZEL7A_TSAN goes without ZEL7A_SANITIZE and ZEL7A_FUZZ")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=thread)
endif()
if(ZEL7A_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ZEL7A_FUZZ needs clang")
    endif()
    # Coverage feedback for the fuzzers reaches into the libraries they call.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Every part runs threads; -pthread everywhere also keeps the precompiled
# headers below valid for targets whose packages ask for it.
add_compile_options(-pthread)

# lld links the large sanitized test binaries several times faster than the
# default linker; any other linker still works.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZEL7A_HAVE_LLD)
if(ZEL7A_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers. Every source includes much of Qt (and every test
# GoogleTest), so the common headers (cmake/pch/) are compiled once in a
# target of their own and reused by the targets that name them:
#   zel7a_pch_qt    the libraries (cmake/pch/qt.h)
#   zel7a_pch_fuzz  the fuzz targets, the same headers built with their flags
#   zel7a_pch_test  the tests and their support (cmake/pch/test.h, made in tests/)
# A reusing target must be compiled with the same language and sanitizer
# flags as the header's own target. Switch them off with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON, e.g. to check that every source
# includes what it uses.
# zel7a_pch_host(<name> <header> <library> ...): the header's own target;
# it compiles against the given libraries (their definitions, flags and
# headers). Every target that reuses it gets their header folders too: a
# compiler cache preprocesses the header as text to hash a source, and then
# must find everything it includes.
function(zel7a_pch_host name header)
    set(src ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the precompiled header ${name}.\n")
    add_library(${name} OBJECT ${src})
    # The folder's flags the header is built with (see zel7a_use_pch).
    get_directory_property(options COMPILE_OPTIONS)
    set_property(TARGET ${name} PROPERTY ZEL7A_PCH_OPTIONS "${options}")
    target_precompile_headers(${name} PRIVATE ${header})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_property(TARGET ${name} PROPERTY ZEL7A_PCH_LIBS ${ARGN})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Without its time stamp the header is the same bytes on every build,
        # so a compiler cache can keep it and what is compiled against it.
        target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
endfunction()

# zel7a_use_pch(<target> <host>): <target> compiles with <host>'s header.
function(zel7a_use_pch target host)
    if(NOT TARGET ${host})
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    # A folder that compiles with other flags (tests/) gives a target that
    # reuses another folder's header that folder's flags: the compiler
    # refuses a header built with another optimisation or instrumentation.
    get_target_property(host_options ${host} ZEL7A_PCH_OPTIONS)
    get_directory_property(options COMPILE_OPTIONS)
    if(NOT options STREQUAL host_options)
        target_compile_options(${target} PRIVATE ${host_options})
    endif()
    # What the header's own code calls: GCC without optimisation emits the static functions of a
    # precompiled header (QTest's key and mouse helpers) in every unit compiled with it, used or
    # not, and they call into libraries the target may not otherwise link.
    get_target_property(link ${host} ZEL7A_PCH_LINK)
    if(link)
        target_link_libraries(${target} PRIVATE ${link})
    endif()
    get_target_property(libs ${host} ZEL7A_PCH_LIBS)
    foreach(lib IN LISTS libs)
        target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
        # GCC uses the header only where the libraries' macros (QT_GUI_LIB,
        # ...) are defined as they were for the header itself, and otherwise
        # silently compiles without it.
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
        # Some libraries give their macros as options (GTest: -DGTEST_HAS_PTHREAD=1).
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
endfunction()

zel7a_pch_host(zel7a_pch_qt ${PROJECT_SOURCE_DIR}/cmake/pch/qt.h Qt6::Core Qt6::Gui Qt6::Widgets)
if(ZEL7A_FUZZ)
    zel7a_pch_host(zel7a_pch_fuzz ${PROJECT_SOURCE_DIR}/cmake/pch/qt.h Qt6::Core Qt6::Gui Qt6::Widgets)
    target_compile_options(zel7a_pch_fuzz PRIVATE -fsanitize=fuzzer)
    set_property(TARGET zel7a_pch_fuzz APPEND PROPERTY ZEL7A_PCH_OPTIONS -fsanitize=fuzzer)
endif()

# zel7a_needs_moc(<out> <source> ...): sets <out> to ON when Qt's moc has
# work in the given sources, looking where AUTOMOC looks: each source, the
# headers beside it of the same name, and the headers named among them. Most test
# binaries and many libraries declare no QObject; for them AUTOMOC would
# still run a step that reads every include and compile an empty unit. The
# scan runs when CMake configures: a source that gains its first Q_OBJECT in
# a target that had none needs CMake run again (a clean build always does).
function(zel7a_needs_moc out)
    set(files)
    foreach(src IN LISTS ARGN)
        get_filename_component(src ${src} ABSOLUTE)
        if(NOT EXISTS ${src})
            # Generated: unknown until built, so moc looks at it.
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
        get_filename_component(dir ${src} DIRECTORY)
        get_filename_component(base ${src} NAME_WLE)
        list(APPEND files ${src})
        foreach(ext h hh h++ hm hpp hxx in txx)
            foreach(header ${dir}/${base}.${ext} ${dir}/${base}_p.${ext})
                if(EXISTS ${header})
                    list(APPEND files ${header})
                endif()
            endforeach()
        endforeach()
    endforeach()
    foreach(file IN LISTS files)
        file(STRINGS ${file} hits LIMIT_COUNT 1
             REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#[ \t]*include[ \t]*[<\"](moc_[^>\"]*|[^>\"]*\\.moc)[>\"]")
        if(hits)
            set(${out} ON PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
endfunction()

# Unity build of the product's libraries: their sources are compiled in
# batches, each batch one unit that includes several sources, so that the
# headers every source includes are parsed once a batch rather than once a
# source. A batch of eight keeps enough units for a build on two cores.
# Names local to a file (anonymous namespaces, static functions) must
# therefore differ across a library's sources. -DZEL7A_UNITY_BUILD=OFF
# compiles every source on its own, e.g. to check that each includes what
# it uses.
option(ZEL7A_UNITY_BUILD "Compile the product's libraries in batches of sources" ON)

# zel7a_unity(<target>): <target> is compiled in batches when the unity
# build is on.
function(zel7a_unity target)
    if(ZEL7A_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# zel7a_deliverable(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [ADDON])
#
# One shipped shared library lib<name>.so, built from an object library.
# <name>_static wraps the same objects for tests, which need the symbols that
# the shared library keeps hidden; it is built only where something links it. The sources define <NAME>_BUILD, which the
# library's export header uses.
function(zel7a_deliverable name)
    cmake_parse_arguments(D "ADDON" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    string(TOUPPER "${name}" upper)
    add_library(${name}_obj OBJECT ${D_SOURCES})
    zel7a_needs_moc(moc ${D_SOURCES})
    set_target_properties(${name}_obj PROPERTIES AUTOMOC ${moc} AUTORCC ON)
    zel7a_unity(${name}_obj)
    zel7a_use_pch(${name}_obj zel7a_pch_qt)
    target_include_directories(${name}_obj PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_compile_definitions(${name}_obj PRIVATE ${upper}_BUILD)
    target_link_libraries(${name}_obj PUBLIC ${D_PUBLIC_LIBS} PRIVATE ${D_PRIVATE_LIBS})

    add_library(${name} SHARED)
    target_link_libraries(${name} PUBLIC ${name}_obj ${D_PUBLIC_LIBS} PRIVATE ${D_PRIVATE_LIBS})
    if(D_ADDON)
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZEL7A_ADDON_OUTPUT_DIRECTORY})
        # Every add-on the host may load, for the tests that load them all.
        set_property(GLOBAL APPEND PROPERTY ZEL7A_ADDON_TARGETS ${name})
    endif()

    add_library(${name}_static STATIC EXCLUDE_FROM_ALL)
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
