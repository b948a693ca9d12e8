# Every library the program and its tests use, found once here so the area
# libraries only name imported targets.

find_package(Qt6 6.4 REQUIRED COMPONENTS
    Core Gui Widgets Network Concurrent Svg Multimedia NetworkAuth DBus Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
# Qt Test puts the absolute source and build folders of every test into its
# compile definitions, for QFINDTESTDATA (unused here); they would make each
# checkout compile its tests anew instead of sharing the compiler cache.
get_target_property(tamrix_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER tamrix_qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${tamrix_qt_test_definitions}")
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc features2d)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET
    xcb xcb-xinput xcb-xtest xcb-shm xcb-render xcb-randr xcb-keysyms xcb-xfixes xcb-composite
    xcb-shape xcb-ewmh xcb-icccm xcb-xkb xcb-util xcb-res x11 x11-xcb)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# Key names of the current layout.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
