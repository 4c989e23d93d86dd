# kd_module(target folder [EXCLUDE regex] [ONLY regex] DEPS deps...): a static library of the
# .cpp files in the folder. A folder without sources yet becomes an interface library, so later
# work only adds files.
function(kd_module target folder)
  cmake_parse_arguments(KD "" "EXCLUDE;ONLY" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(KD_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${KD_EXCLUDE}")
  endif()
  if(KD_ONLY)
    list(FILTER srcs INCLUDE REGEX "${KD_ONLY}")
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${KD_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${KD_DEPS})
  endif()
endfunction()

# kd_test(name folder deps...): one GoogleTest executable of every .cpp in tests/<folder>.
function(kd_test name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(srcs)
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN} kdtestsupport GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# kd_sources(var folders...): every .cpp of the given folders.
function(kd_sources var)
  set(all "")
  foreach(folder ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND all ${srcs})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()
