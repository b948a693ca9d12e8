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

# Tests and benchmarks carry no debug information unless TAMRIX_TEST_DEBUG_INFO
# is on (to step through a test in a debugger): they are compiled without it
# and drop what the libraries' objects bring at link time; the program and the
# libraries keep their own. The sanitizers' reports keep their line tables.
# They, the libraries and the program link with gold where the toolchain has
# it, in a third of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold TAMRIX_HAVE_GOLD)
function(tamrix_fast_linker target)
    if(TAMRIX_HAVE_GOLD)
        target_link_options(${target} PRIVATE -fuse-ld=gold)
    endif()
endfunction()

function(tamrix_lean_link target)
    if(NOT TAMRIX_TEST_DEBUG_INFO AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_link_options(${target} PRIVATE -Wl,--strip-debug)
        if(NOT TAMRIX_SANITIZE)
            target_compile_options(${target} PRIVATE -g0)
        endif()
    endif()
    tamrix_fast_linker(${target})
endfunction()

# tamrix_area_library(NAME <target> DIRS <dir>... [EXCLUDE_DIRS <dir>...]
#                     [EXCLUDE <file>...] [LIBS <lib>...] [PRECOMPILE <header>...])
# Every source under the given folders of src/ (new files are picked up
# without touching CMake) compiled once, position-independent, into
# <target>_objects. Those objects make the shared library <target>, which the
# tests and tools link in a fraction of a static link's time, and the one
# self-contained program (tamrix_link_whole_program). Compile settings go on
# <target>_objects, the object library. PRECOMPILE names the toolkit and
# standard headers most of the area's files include, parsed once for the area.
function(tamrix_area_library)
    cmake_parse_arguments(ARG "" "NAME" "DIRS;EXCLUDE_DIRS;EXCLUDE;LIBS;PRECOMPILE" ${ARGN})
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
    set(objects ${ARG_NAME}_objects)
    add_library(${objects} OBJECT ${sources})
    set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A shared library's own calls stay inlinable as in a static one.
        target_compile_options(${objects} PRIVATE -fno-semantic-interposition)
    endif()
    target_include_directories(${objects} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    # AUTOMOC only rescans when a header it already knows changes: when the glob
    # brings new files into an existing build, drop its stamp so it runs again.
    set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt")
    string(REPLACE ";" "\n" source_lines "${sources}")
    set(previous_lines "")
    if(EXISTS "${source_list}")
        file(READ "${source_list}" previous_lines)
    endif()
    if(NOT previous_lines STREQUAL "${source_lines}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${objects}_autogen/timestamp")
        file(WRITE "${source_list}" "${source_lines}")
    endif()
    # The objects see the areas below through their object libraries (their
    # include folders and flags); the shared library links their shared ones.
    set(object_libs)
    set(shared_libs)
    foreach(lib IN LISTS ARG_LIBS)
        if(TARGET ${lib}_objects)
            list(APPEND object_libs ${lib}_objects)
        else()
            list(APPEND object_libs ${lib})
        endif()
        list(APPEND shared_libs ${lib})
    endforeach()
    target_link_libraries(${objects} PUBLIC ${object_libs})
    tamrix_set_warnings(${objects})
    if(ARG_PRECOMPILE)
        target_precompile_headers(${objects} PRIVATE ${ARG_PRECOMPILE})
    endif()

    add_library(${ARG_NAME} SHARED)
    target_link_libraries(${ARG_NAME} PUBLIC ${objects} ${shared_libs})
    tamrix_fast_linker(${ARG_NAME})
    set_property(GLOBAL APPEND PROPERTY TAMRIX_AREA_OBJECTS ${objects})
endfunction()

# tamrix_link_whole_program(<target>): links every area's objects into
# <target>, the way the installed program is one executable with no library
# of its own beside it. Called after the last area library.
function(tamrix_link_whole_program target)
    get_property(objects GLOBAL PROPERTY TAMRIX_AREA_OBJECTS)
    target_link_libraries(${target} PRIVATE ${objects})
    tamrix_fast_linker(${target})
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
    target_precompile_headers(${name} REUSE_FROM tamrix_test_support)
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
