# Installing Vardelo as a desktop application, and its Debian package.
#   cmake --install BUILD [--prefix PREFIX]   the programs, the launcher, the icons,
#                                             the AppStream data and the man pages
#   cpack --config BUILD/CPackConfig.cmake    a .deb of the same files
include(GNUInstallDirs)

set(VARDELO_APP_ID "pl.tolvenk.Vardelo")
set(VARDELO_ICON_SIZES 16 22 24 32 48 64 128 256)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_source "${CMAKE_SOURCE_DIR}/desktop/${VARDELO_APP_ID}.svg")
set(icon_pngs)
foreach(size IN LISTS VARDELO_ICON_SIZES)
  set(png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/${VARDELO_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/${size}x${size}"
    COMMAND "${RSVG_CONVERT}" --width ${size} --height ${size} --output "${png}" "${icon_source}"
    DEPENDS "${icon_source}"
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs "${png}")
  install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
add_custom_target(vardelo-icons ALL DEPENDS ${icon_pngs})

install(TARGETS vardelo vardelo-batch RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "desktop/${VARDELO_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "desktop/${VARDELO_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${icon_source}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
# Manual pages are installed compressed, as Debian's policy asks; -n keeps the
# archive free of the build's time, so rebuilds give the same bytes.
find_program(GZIP gzip REQUIRED)
set(manual_pages)
foreach(page vardelo vardelo-batch)
  set(compressed "${CMAKE_BINARY_DIR}/man/${page}.1.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
    COMMAND "${GZIP}" -9 -n -c "${CMAKE_SOURCE_DIR}/man/${page}.1" > "${compressed}"
    DEPENDS "${CMAKE_SOURCE_DIR}/man/${page}.1"
    COMMENT "Compressing the manual page of ${page}")
  list(APPEND manual_pages "${compressed}")
endforeach()
add_custom_target(vardelo-manual-pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The package. Its dependencies come from the binaries (dpkg-shlibdeps); the
# platform plugins are loaded at run time, so no binary names them: the Wayland
# one is added by hand so that the window runs natively in a Wayland session.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vardelo")
set(CPACK_PACKAGE_VENDOR "Tolvenk")
set(CPACK_PACKAGE_CONTACT "Tolvenk <vardelo@tolvenk.pl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make reduced copies of photographs")
set(CPACK_PACKAGE_DESCRIPTION
  "Drop JPEG or BMP photographs, or folders of them, onto a small window: each is\n"
  "reduced so that its longer side fits the chosen size and saved as a JPEG at the\n"
  "chosen quality into one new folder. vardelo-batch does the same from a script.")
string(JOIN " " CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tolvenk.pl")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

# What installs is checked as a user's machine would see it: in a temporary
# prefix, and in the package.
set(install_check_photo "${CMAKE_SOURCE_DIR}/../shared/testdata/photos/iphone6_hdr_3264x2448.jpg")
add_test(NAME install.prefix
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/install/install_check.sh" "${CMAKE_BINARY_DIR}" "${install_check_photo}")
add_test(NAME install.package
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/install/package_check.sh" "${CMAKE_BINARY_DIR}" "${install_check_photo}")
set_tests_properties(install.prefix install.package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
