# Installing VORN (cmake --install) and its Debian package (cpack, see
# scripts/package.sh): the program, its manual page, the udev rule for the
# USB adapter and the documentation. The loadable modules (vorn_video.so,
# vorn_panel.so) are installed by vorn_module() to lib/vorn.
include(GNUInstallDirs)

set(VORN_VERSION 1.0.0)

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

install(FILES ${CMAKE_BINARY_DIR}/vorn.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# udev reads /usr/lib/udev/rules.d (the package) and /etc/udev/rules.d (by hand).
install(FILES packaging/60-vorn.rules DESTINATION lib/udev/rules.d)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${VORN_VERSION})
set(CPACK_PACKAGE_VENDOR "The VORN developers")
set(CPACK_PACKAGE_CONTACT "VORN developers <vorn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "register-level debugger for the 52640 LCD controller")
set(CPACK_PACKAGE_DESCRIPTION
  "VORN reads and writes the registers, named bit fields and display memory of\na 52640 LCD controller on an evaluation board through its USB bridge\nadapter, or on a simulated board built into the program. Commands are typed\nat a prompt or run from script files; they move pictures and raw data\nbetween files and the chip and paint test patterns.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vorn_VERSION_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries (libusb, expat, libpng, the C++ library; FFmpeg and
# SDL2 through the modules) as dpkg-shlibdeps finds them in the program and
# its modules: it reads every ELF file of the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
