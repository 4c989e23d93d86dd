# cmake --install: the libraries, their headers, the chief header and the package files.
#
#   <prefix>/include/keldoc/Keldoc.h            the chief header (#include <keldoc/Keldoc.h>)
#   <prefix>/include/keldoc/<folder>/*.h        the headers it includes, by their source path
#   <prefix>/lib/libkd*.a, libkeldoc.a          the static libraries
#   <prefix>/lib/cmake/Keldoc/                  KeldocConfig.cmake, its version file, the targets
#   <prefix>/lib/pkgconfig/keldoc.pc            the same for pkg-config
#
# A consumer writes find_package(Keldoc 1.0 CONFIG REQUIRED) and links Keldoc::Keldoc; the
# package finds Qt itself.
include(CMakePackageConfigHelpers)

set(KD_INSTALL_LIBRARIES kdplatform keldoc kdqt kdwidget)
install(TARGETS ${KD_INSTALL_LIBRARIES} Keldoc EXPORT KeldocTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Headers of the library folders; the private ones (*Impl.h, *Internal.h) stay behind.
foreach(folder platform platform/qt document style layout render control format widget)
  file(GLOB headers ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "(Impl|Internal)\\.h$")
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/keldoc/${folder})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/include/keldoc/Keldoc.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/keldoc)

set(KD_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Keldoc)
install(EXPORT KeldocTargets NAMESPACE Keldoc:: DESTINATION ${KD_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KeldocConfig.cmake.in
  ${CMAKE_BINARY_DIR}/KeldocConfig.cmake INSTALL_DESTINATION ${KD_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KeldocConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KeldocConfig.cmake ${CMAKE_BINARY_DIR}/KeldocConfigVersion.cmake
        DESTINATION ${KD_CMAKE_DIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/keldoc.pc.in ${CMAKE_BINARY_DIR}/keldoc.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/keldoc.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
