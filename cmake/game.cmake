# All eight game subsystems form one library: they call each other through the hub by design.
set(_dirs core units battlefield control sandbox terrain frontend community)
set(_src)
foreach(_d ${_dirs})
  file(GLOB_RECURSE _s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${_d}/*.cpp)
  list(APPEND _src ${_s})
endforeach()
add_library(game STATIC ${_src})
target_include_directories(game PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(game PUBLIC engine)
if(WW_FUZZ)
  # clang 14 fails to emit this file's coroutine frames under both coverage and the undefined-behaviour checks
  # ("cannot represent a difference across sections"); it keeps coverage and the address checks.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/community/map_api_client.cpp PROPERTIES
                              COMPILE_OPTIONS "-fno-sanitize=undefined")
endif()
