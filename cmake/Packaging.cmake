# Installing VORN (cmake --install) and its Debian packages (cpack, see
# scripts/package.sh). Every install rule belongs to a component, and each
# component is one Debian package:
#   program   vorn        the program, its manual page, the udev rule, the README
#   video     vorn-video  vorn_video.so, the video files (FFmpeg)
#   panel     vorn-panel  vorn_panel.so, the simulated panel's window (SDL2)
#   python    python3-vorn  the Python module (import vorn), when VORN_PYTHON is on
# The modules are installed by vorn_module(), in the component of their name.
# vorn needs neither module (a headless host, a CI runner) and recommends
# both; each module depends on the vorn of its own version, since the
# program checks the module's table version.
#
# `cmake --install build` installs every component but python (the module
# goes where Debian's python3 looks, /usr/lib/python3/dist-packages, so only
# its package or `--component python` installs it); `--component video` one.
# Another package is another component: its install rules with
# COMPONENT <name>, one vorn_deb_package() call below, and a check_<package>
# function in scripts/package-check.sh.
include(GNUInstallDirs)

set(VORN_VERSION 1.0.0)
set(VORN_MAINTAINER "VORN developers <vorn-maintainers@lists.vorn.dev>")

# Manual pages and the Debian changelog are installed compressed, as Debian
# wants them; -n keeps the archives the same from build to build.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_vorn_gz)
foreach(_pair "packaging/vorn.1|vorn.1.gz" "packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _source)
  list(GET _pair 1 _output)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${_output}
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/${_source} > ${CMAKE_BINARY_DIR}/${_output}
    DEPENDS ${PROJECT_SOURCE_DIR}/${_source}
    VERBATIM)
  list(APPEND _vorn_gz ${CMAKE_BINARY_DIR}/${_output})
endforeach()
add_custom_target(vorn_compressed_docs ALL DEPENDS ${_vorn_gz})

# The program's own files.
install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${CMAKE_BINARY_DIR}/vorn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
# udev reads /usr/lib/udev/rules.d (the package) and /etc/udev/rules.d (by hand),
# not the rules folder below another prefix.
install(FILES packaging/60-vorn.rules DESTINATION lib/udev/rules.d COMPONENT program)
install(CODE [[
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "udev does not read ${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d; for the USB adapter copy the rule: "
                   "sudo install -m 644 ${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d/60-vorn.rules /etc/udev/rules.d/")
  endif()
]] COMPONENT program)
# The installed README speaks of the installed files only.
install(FILES packaging/README-package.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorn
        RENAME README.md COMPONENT program)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${VORN_VERSION})
set(CPACK_PACKAGE_VENDOR "The VORN developers")
set(CPACK_PACKAGE_CONTACT "${VORN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_VERSION_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SOURCE vorn)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Each package's run-time libraries as dpkg-shlibdeps finds them in its ELF
# files: libusb, expat, libpng and the C++ library for the program, FFmpeg's
# for vorn-video, SDL2's for vorn-panel.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENTS_ALL)

# vorn_deb_package(<component> <package> SUMMARY <line> DESCRIPTION <text>
#                  [DEPENDS <relations>] [RECOMMENDS <relations>])
# One Debian package <package> from the install rules of <component>, with
# its /usr/share/doc/<package> (the copyright file and the changelog).
# DEPENDS comes before what dpkg-shlibdeps finds. The texts hold no ";".
function(vorn_deb_package component package)
  cmake_parse_arguments(PARSE_ARGV 2 _p "" "SUMMARY;DESCRIPTION;DEPENDS;RECOMMENDS" "")
  string(TOUPPER ${component} _c)
  set(CPACK_DEBIAN_${_c}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${_c}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_DEBIAN_${_c}_DESCRIPTION "${_p_SUMMARY}\n${_p_DESCRIPTION}" PARENT_SCOPE)
  if(DEFINED _p_DEPENDS)
    set(CPACK_DEBIAN_${_c}_PACKAGE_DEPENDS "${_p_DEPENDS}" PARENT_SCOPE)
  endif()
  if(DEFINED _p_RECOMMENDS)
    set(CPACK_DEBIAN_${_c}_PACKAGE_RECOMMENDS "${_p_RECOMMENDS}" PARENT_SCOPE)
  endif()
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
endfunction()

vorn_deb_package(program vorn
  SUMMARY "register-level debugger for the 52640 LCD controller"
  DESCRIPTION "VORN reads and writes the registers, named bit fields and display memory
of the 52640 LCD controller on its evaluation board, through the board's USB
bridge adapter or on a simulated board built into the program. Commands are
typed at a prompt or run from script files, and move pictures and raw data
between files and the chip or paint test patterns.

Video files need the package vorn-video, the simulated panel's window the
package vorn-panel."
  RECOMMENDS "vorn-video, vorn-panel")
vorn_deb_package(video vorn-video
  SUMMARY "video files for VORN, the debugger of the 52640 LCD controller"
  DESCRIPTION "The module with which VORN, the register-level debugger of the 52640 LCD
controller, reads video files (AVI, MP4, MKV, MOV) through FFmpeg, to load
them frame by frame into display memory."
  DEPENDS "vorn (= ${VORN_VERSION})")
vorn_deb_package(panel vorn-panel
  SUMMARY "panel window for VORN, the debugger of the 52640 LCD controller"
  DESCRIPTION "The module with which VORN, the register-level debugger of the 52640 LCD
controller, shows the simulated board's panel live in a window through SDL2
(VORN_PANEL=window)."
  DEPENDS "vorn (= ${VORN_VERSION})")
if(VORN_PYTHON)
  # The module is built for one Python version (its file name says which).
  set(_py "${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}")
  math(EXPR _next "${Python3_VERSION_MINOR} + 1")
  vorn_deb_package(python python3-vorn
    SUMMARY "Python module of VORN, the debugger of the 52640 LCD controller"
    DESCRIPTION "import vorn: the registers, named bit fields, display memory, look-up
tables and commands of VORN, the register-level debugger of the 52640 LCD
controller, from Python, on the USB bridge adapter or the simulated board,
with typed results and exceptions, for test suites (pytest) and scripts.
Video files need the package vorn-video."
    DEPENDS "vorn (= ${VORN_VERSION}), python3 (>= ${_py}), python3 (<< ${Python3_VERSION_MAJOR}.${_next})"
    RECOMMENDS "python3-numpy")
endif()
include(CPack)
