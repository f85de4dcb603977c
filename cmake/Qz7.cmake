# Helpers shared by every folder's CMakeLists.txt.
#
# qz7_library(NAME DEPS...) builds one static library from every .cpp file of
# the calling folder. Folders add files without touching any CMakeLists.txt.
#
# Each layer sees only its own folder and the folders of the layers it is
# built on: its include folder (build/layers/NAME) holds one link, at the
# folder's own path, to the folder, so that "lib/image/Image.h" is found
# there, and linking a layer brings its include folder and those below it.
# A file of lib/ that includes a header of game/, or of a higher floor, fails
# to compile.
function(qz7_library name)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(layer ${PROJECT_BINARY_DIR}/layers/${name})
    get_filename_component(parent ${layer}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${layer}/${folder} SYMBOLIC)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${layer})
        target_link_libraries(${name} PUBLIC ${ARGN})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${layer})
        target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
endfunction()

# qz7_test(NAME LIBS...) builds one GoogleTest executable from every *.cpp of
# the calling test folder and registers its cases with CTest.
function(qz7_test name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN} qz7_testmain GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
