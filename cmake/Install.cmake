# `cmake --install`: the program, its shaders and assets (the authored ones and the ones the build
# generates, kept as two roots since both hold files of the same stem), the desktop entry, the
# icons and the AppStream metainfo, each in its XDG place. `make package` turns the same into a
# .deb through CPack, with the Debian runtime packages as its dependencies.
include(GNUInstallDirs)

set(SLOSH_SHARE ${CMAKE_INSTALL_DATADIR}/slosh)
install(TARGETS slosh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/shaders/glsl/ DESTINATION ${SLOSH_SHARE}/shaders/glsl)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${SLOSH_SHARE}/assets)
install(DIRECTORY ${PROJECT_BINARY_DIR}/generated/assets/ DESTINATION ${SLOSH_SHARE}/generated
        PATTERN "*.stamp" EXCLUDE)
install(DIRECTORY ${PROJECT_BINARY_DIR}/generated/icons/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        PATTERN "*.stamp" EXCLUDE)

configure_file(${PROJECT_SOURCE_DIR}/desktop/slosh.desktop.in ${PROJECT_BINARY_DIR}/desktop/${SLOSH_APP_ID}.desktop
               @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/slosh.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/desktop/${SLOSH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${SLOSH_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${SLOSH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slosh)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Slosh developers <slosh@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fluid toy: stir, tap and tilt a screen full of liquid beads")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries' packages come from dpkg-shlibdeps; what is loaded at run time by name
# (libglvnd and Mesa through libepoxy, the fonts) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, libgles2, libegl-mesa0, libgl1-mesa-dri, fonts-dejavu-core, fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
