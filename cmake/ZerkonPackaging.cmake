# Debian packages made by CPack from the install components (cpack -G DEB
# in the build folder):
#   libostrel1     runtime      libOstrel.so.1, its workers and compiler module
#   libostrel-dev  development  ostrel.h, libOstrel.so, the CMake package,
#                               ostrel.pc, the library's manual pages
#   zerkon         programs     the console and form programs, their form
#                               descriptions, font aliases, help and manual pages
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zerkon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The zerkon developers <zerkon@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL runtime development programs)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
# The system libraries each package needs, as dpkg-shlibdeps finds them;
# libOstrel.so.1 itself comes from libostrel1, named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libostrel1 says which package provides libOstrel.so.1 (its shlibs file).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/runtime/usr/${CMAKE_INSTALL_LIBDIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libostrel1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Each package's description: its summary line, then the longer text.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Numeric library Ostrel\nEvaluates formula texts in x, y and z and finds every real root of\nformula = 0 between two bounds; with its out-of-process workers.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libostrel-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libostrel1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "Numeric library Ostrel (development files)\nThe header ostrel.h, the CMake package Ostrel::Ostrel and ostrel.pc.")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME zerkon)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "libostrel1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION
    "Every real root of a nonlinear equation in one variable\nThe console programs zerkon-menu and zerkon-batch and the form programs\nzerkon-window and zerkon-report.")

include(CPack)
