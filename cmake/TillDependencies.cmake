# Every third-party library comes from Debian's packages (scripts/setup.sh).
# Libraries without a CMake package are wrapped here as imported targets so
# the rest of the build names them one way.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Iconv REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(log4cplus REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
# Qt's test library defines two macros naming the folders of the clone in every object that uses
# it (for QTEST_MAIN and QFINDTESTDATA, which no test here uses): with them on the compile line
# the compile cache could not serve one clone's test objects to another.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
# The PC/SC client library of the member-card readers attached through pcscd.
pkg_check_modules(PCSCLITE REQUIRED IMPORTED_TARGET libpcsclite)
# The X server's keyboard map and its connection: the keys the toolkit would drop on X are
# translated by the till itself; the tests type on a real X server through its XTEST extension.
pkg_check_modules(XKBCOMMON_X11 REQUIRED IMPORTED_TARGET xkbcommon-x11 xkbcommon)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)

# Firebird client (embedded engine is loaded by fbclient at run time).
find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
find_path(FBCLIENT_INCLUDE_DIR NAMES ibase.h PATH_SUFFIXES firebird REQUIRED)
add_library(till_fbclient INTERFACE)
target_link_libraries(till_fbclient INTERFACE ${FBCLIENT_LIBRARY})
target_include_directories(till_fbclient SYSTEM INTERFACE ${FBCLIENT_INCLUDE_DIR})

# SOCI 4 (Debian ships no CMake package for it).
find_library(SOCI_CORE_LIBRARY NAMES soci_core REQUIRED)
find_library(SOCI_FIREBIRD_LIBRARY NAMES soci_firebird REQUIRED)
find_path(SOCI_INCLUDE_DIR NAMES soci/soci.h REQUIRED)
add_library(till_soci INTERFACE)
target_link_libraries(till_soci INTERFACE ${SOCI_FIREBIRD_LIBRARY} ${SOCI_CORE_LIBRARY} till_fbclient
  ${CMAKE_DL_LIBS})
target_include_directories(till_soci SYSTEM INTERFACE ${SOCI_INCLUDE_DIR} ${SOCI_INCLUDE_DIR}/soci)
