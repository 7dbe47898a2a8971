# Installation: the libraries, the public headers (the host interface include/mpp/ and the C++
# API mppfilter/), mppcat with its man page, a pkg-config file and a CMake package config, the
# Python package (python/CMakeLists.txt); and a Debian package through cpack -G DEB, its
# binaries stripped.
include(GNUInstallDirs)
set(MPP_PACKAGE_CONTACT "mppfilter developers <mppfilter@mppfilter.org>" CACHE STRING
  "The Debian package's maintainer, name and address")
include(CMakePackageConfigHelpers)

# mppcat finds libmpphost in the lib directory beside its bin directory; libmpphost finds the
# filter beside itself.
set_target_properties(mppcat PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS mpphost_public mppfilter mppcat
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/mpp ${PROJECT_SOURCE_DIR}/host/include/mppfilter
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The man page, written by hand (tools/mppcat/mppcat.1) with the release filled in, compressed
# as installed man pages are.
set(MPP_MAN_PAGE ${CMAKE_BINARY_DIR}/man/mppcat.1)
configure_file(${PROJECT_SOURCE_DIR}/tools/mppcat/mppcat.1 ${MPP_MAN_PAGE} @ONLY)
add_custom_command(OUTPUT ${MPP_MAN_PAGE}.gz
  COMMAND gzip -9nc ${MPP_MAN_PAGE} > ${MPP_MAN_PAGE}.gz
  DEPENDS ${MPP_MAN_PAGE}
  COMMENT "Compressing the mppcat man page")
add_custom_target(man_page ALL DEPENDS ${MPP_MAN_PAGE}.gz)
install(FILES ${MPP_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's copyright and changelog, where Debian keeps them.
set(MPP_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${MPP_DOC_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${MPP_DOC_DIR}/changelog.gz
  COMMAND gzip -9nc ${MPP_DOC_DIR}/changelog > ${MPP_DOC_DIR}/changelog.gz
  DEPENDS ${MPP_DOC_DIR}/changelog)
add_custom_target(package_docs ALL DEPENDS ${MPP_DOC_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${MPP_DOC_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/mppfilter)

configure_file(${PROJECT_SOURCE_DIR}/cmake/mppfilter.pc.in ${CMAKE_BINARY_DIR}/mppfilter.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/mppfilter.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

get_target_property(MPP_HOST_SOVERSION mpphost_public SOVERSION)
set(MPP_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mppfilter)
file(RELATIVE_PATH MPP_CONFIG_TO_PREFIX /prefix/${MPP_CONFIG_DIR} /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/mppfilterConfig.cmake.in ${CMAKE_BINARY_DIR}/mppfilterConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/mppfilterConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/mppfilterConfig.cmake ${CMAKE_BINARY_DIR}/mppfilterConfigVersion.cmake
  DESTINATION ${MPP_CONFIG_DIR})

set(CPACK_PACKAGE_NAME mppfilter)
set(CPACK_PACKAGE_CONTACT "${MPP_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read Microsoft Project (.mpp) files")
set(CPACK_PACKAGE_DESCRIPTION "mppcat reads schedule files of Microsoft Project 98 to 2013
and later without Microsoft Project and writes their properties, tasks,
resources and assignments as JSON, JSON Lines, CSV, SQLite, an HTML Gantt
chart or text. The package holds the filter library, the C++ library mppcat
is built on with its headers, and the Python package mppfilter.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries need, found by dpkg-shlibdeps; Python for the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= 3.11), python3 (<< 3.12)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-dask, chromium")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The libraries' cache is refreshed by dpkg's trigger rather than by scripts of the package's own.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
