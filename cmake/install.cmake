# Installation: the libraries, the public headers (the host interface include/mpp/ and the C++
# API mppfilter/), mppcat with its man page, a pkg-config file and a CMake package config; and a
# Debian package through cpack -G DEB.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# mppcat finds libmpphost in the lib directory beside its bin directory; libmpphost finds the
# filter beside itself.
set_target_properties(mppcat PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS mpphost mppfilter mppcat
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/mpp ${PROJECT_SOURCE_DIR}/host/include/mppfilter
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The man page, made from mppcat's own option table (its --help).
set(MPP_MAN_PAGE ${CMAKE_BINARY_DIR}/man/mppcat.1)
add_custom_command(OUTPUT ${MPP_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/man_page.py $<TARGET_FILE:mppcat> ${PROJECT_VERSION}
          ${MPP_MAN_PAGE}
  DEPENDS mppcat ${PROJECT_SOURCE_DIR}/scripts/man_page.py
  COMMENT "Writing the mppcat man page")
add_custom_target(man_page ALL DEPENDS ${MPP_MAN_PAGE})
install(FILES ${MPP_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

configure_file(${PROJECT_SOURCE_DIR}/cmake/mppfilter.pc.in ${CMAKE_BINARY_DIR}/mppfilter.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/mppfilter.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(MPP_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mppfilter)
file(RELATIVE_PATH MPP_CONFIG_TO_PREFIX /prefix/${MPP_CONFIG_DIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/mppfilterConfig.cmake.in ${CMAKE_BINARY_DIR}/mppfilterConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/mppfilterConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/mppfilterConfig.cmake ${CMAKE_BINARY_DIR}/mppfilterConfigVersion.cmake
  DESTINATION ${MPP_CONFIG_DIR})

set(CPACK_PACKAGE_NAME mppfilter)
set(CPACK_PACKAGE_CONTACT "mppfilter developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Read Microsoft Project (.mpp) files: the mppcat tool and its library")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgsf-1-114, libsqlite3-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
