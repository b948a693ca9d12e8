# Helpers that keep the area CMake files short.

function(tamrix_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
        -Wno-missing-field-initializers)
    if(TAMRIX_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
endfunction()

# Every test and benchmark links the whole program statically: with its debug
# information each one weighs over 100 MB, and the suite tens of gigabytes of
# link output. They drop it at link time unless TAMRIX_TEST_DEBUG_INFO is on
# (to step through a test in a debugger); the program keeps its own. They link
# with gold where the toolchain has it: a test's link takes a third of the
# time, and a change low in the tree relinks every one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold TAMRIX_HAVE_GOLD)
function(tamrix_lean_link target)
    if(NOT TAMRIX_TEST_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -Wl,--strip-debug)
    endif()
    if(TAMRIX_HAVE_GOLD)
        target_link_options(${target} PRIVATE -fuse-ld=gold)
    endif()
endfunction()

# tamrix_area_library(NAME <target> DIRS <dir>... [EXCLUDE_DIRS <dir>...]
#                     [EXCLUDE <file>...] [LIBS <lib>...])
# A static library of every source under the given folders of src/; new
# files are picked up without touching CMake. With TAMRIX_SHARED_LIBS a shared
# one: instrumented code linked into every test program on its own would take
# tens of gigabytes.
function(tamrix_area_library)
    cmake_parse_arguments(ARG "" "NAME" "DIRS;EXCLUDE_DIRS;EXCLUDE;LIBS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp"
            "${PROJECT_SOURCE_DIR}/src/${dir}/*.h"
            "${PROJECT_SOURCE_DIR}/src/${dir}/*.qrc")
        list(APPEND sources ${found})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${dir}/")
    endforeach()
    foreach(file IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/src/${file}")
    endforeach()
    if(NOT sources)
        # An area not built yet still gives the next layer a target to link.
        set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_empty.cpp")
        file(WRITE "${placeholder}" "// ${ARG_NAME} has no sources yet\n")
        set(sources "${placeholder}")
    endif()
    if(TAMRIX_SHARED_LIBS)
        add_library(${ARG_NAME} SHARED ${sources})
    else()
        add_library(${ARG_NAME} STATIC ${sources})
    endif()
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    # AUTOMOC only rescans when a header it already knows changes: when the glob
    # brings new files into an existing build, drop its stamp so it runs again.
    set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt")
    string(REPLACE ";" "\n" source_lines "${sources}")
    set(previous_lines "")
    if(EXISTS "${source_list}")
        file(READ "${source_list}" previous_lines)
    endif()
    if(NOT previous_lines STREQUAL "${source_lines}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen/timestamp")
        file(WRITE "${source_list}" "${source_lines}")
    endif()
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
    tamrix_set_warnings(${ARG_NAME})
endfunction()

# tamrix_test(<name> [SOURCES <file>...] [LIBS <lib>...] [X11] [WM] [COMPOSITOR] [DBUS] [PULSE]
#             [TIMEOUT <s>] [ENV <VAR=value>...] [LABELS <label>...])
# One Qt Test executable <name> (tst_<Class>) from <name>.cpp beside the calling
# CMakeLists plus SOURCES, registered with CTest through tests/support/run-test,
# which gives it private XDG folders and, with X11, its own Xvfb server (WM adds
# openbox, COMPOSITOR adds xcompmgr; DBUS a private session bus; PULSE a private
# PulseAudio with a null sink and a sine source). Tests without
# X11 run offscreen. SERIAL runs the test alone: for real-time input whose
# timing rules a loaded machine would stretch.
function(tamrix_test name)
    cmake_parse_arguments(ARG "X11;WM;COMPOSITOR;DBUS;PULSE;SERIAL" "TIMEOUT"
        "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp" ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test tamrix_test_support ${ARG_LIBS})
    tamrix_set_warnings(${name})
    tamrix_lean_link(${name})
    set(wrapper_args)
    set(labels ${ARG_LABELS})
    if(ARG_X11 OR ARG_WM OR ARG_COMPOSITOR)
        list(APPEND wrapper_args --x11)
        list(APPEND labels x11)
    endif()
    if(ARG_WM OR ARG_COMPOSITOR)
        list(APPEND wrapper_args --wm)
    endif()
    if(ARG_COMPOSITOR)
        list(APPEND wrapper_args --compositor)
    endif()
    if(ARG_DBUS)
        list(APPEND wrapper_args --dbus)
    endif()
    if(ARG_PULSE)
        list(APPEND wrapper_args --pulse)
    endif()
    if(NOT labels)
        set(labels unit)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(TAMRIX_SANITIZE)
        # Instrumented code runs two to three times slower.
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
    endif()
    add_test(NAME ${name}
        COMMAND "${PROJECT_SOURCE_DIR}/tests/support/run-test" ${wrapper_args} --
                "$<TARGET_FILE:${name}>")
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${ARG_TIMEOUT}
        RUN_SERIAL ${ARG_SERIAL}
        ENVIRONMENT "TAMRIX_BUILD_DIR=${PROJECT_BINARY_DIR};TAMRIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TAMRIX_EXECUTABLE=$<TARGET_FILE:tamrix>;${ARG_ENV}")
endfunction()
