# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package.sh does both). Everything `cmake --install` puts down goes into one
# package; its dependencies come from the built binaries through dpkg-shlibdeps.

set(V72_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/veltrain712)

# Manual pages and the Debian changelog go compressed, without time stamps, as Debian wants
# them; man reads them the same in any prefix.
find_program(V72_GZIP gzip REQUIRED)
set(v72_gzipped)
foreach(src resources/man/V72CmdLoader.1 resources/man/KeyCfgTool.1 resources/debian/changelog)
  get_filename_component(name ${src} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(out ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${V72_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${src} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/${src} VERBATIM)
  list(APPEND v72_gzipped ${out})
endforeach()
add_custom_target(v72packaging ALL DEPENDS ${v72_gzipped})

install(FILES ${PROJECT_BINARY_DIR}/packaging/V72CmdLoader.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET KeyCfgTool)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/KeyCfgTool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz resources/debian/copyright
        DESTINATION ${V72_DOC_DIR})
file(GLOB V72_EXAMPLE_PROFILES ${PROJECT_SOURCE_DIR}/examples/*.V72)
install(FILES ${V72_EXAMPLE_PROFILES} DESTINATION ${V72_DOC_DIR}/examples)

set(CPACK_PACKAGE_NAME veltrain712)
set(CPACK_PACKAGE_VENDOR "Veltrain 712 keypad suite developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A placeholder until the suite has a public address; set it when configuring a release.
set(V72_PACKAGE_MAINTAINER "Veltrain 712 keypad suite developers <maintainers@veltrain712.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${V72_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration tool and loader for the Veltrain 712 gaming keypad")
# The long description: CPack indents it and marks the empty line as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION "KeyCfgTool configures the 15 keys of the Norvex Gaming Keyboard Veltrain 712:
each key can send a keyboard key, act as a mouse button or play a recorded
macro. Configurations are kept in .V72 profiles and downloaded into the
keypad.

V72CmdLoader downloads a profile from the file manager or a terminal. The
package also holds the skins, keypad pictures, help page, desktop entries,
the .V72 file type and a udev rule that gives the user at the seat access to
the keypad.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Native windows on Wayland desktops (without it Qt falls back to XWayland), and Qt's own
# buttons and shortcut names in the language pack's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
# dpkg-shlibdeps must find the private transfer libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/${V72_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
