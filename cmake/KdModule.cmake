# kd_module(target folder... [DEPS deps...]): a static library of the .cpp files in the folders.
# Its headers are included by their path from the source root ("control/Keldoc.h"), in the build
# tree and, once installed, under <prefix>/include/keldoc.
function(kd_module target)
  cmake_parse_arguments(KD "" "" "DEPS" ${ARGN})
  set(srcs "")
  foreach(folder ${KD_UNPARSED_ARGUMENTS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/keldoc>)
  target_link_libraries(${target} PUBLIC ${KD_DEPS})
endfunction()

# kd_test(name folder deps...): one GoogleTest executable of every .cpp in tests/<folder>.
function(kd_test name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} kdtestsupport GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
