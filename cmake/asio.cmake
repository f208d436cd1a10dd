# Standalone Asio (Debian's libasio-dev, header-only) as the test server's
# socket layer on every platform.
find_package(Threads REQUIRED)
find_path(PELVARO_ASIO_HEADERS asio.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(pelvaro_asio_include ${PELVARO_ASIO_HEADERS})
if(CMAKE_CROSSCOMPILING)
  # A cross compiler must not see the build machine's other headers, so it
  # gets a directory that holds Asio alone.
  set(pelvaro_asio_include ${CMAKE_BINARY_DIR}/asio-include)
  file(MAKE_DIRECTORY ${pelvaro_asio_include})
  file(CREATE_LINK ${PELVARO_ASIO_HEADERS}/asio.hpp ${pelvaro_asio_include}/asio.hpp SYMBOLIC)
  file(CREATE_LINK ${PELVARO_ASIO_HEADERS}/asio ${pelvaro_asio_include}/asio SYMBOLIC)
endif()
add_library(pelvaro_asio INTERFACE)
target_include_directories(pelvaro_asio SYSTEM INTERFACE ${pelvaro_asio_include})
target_compile_definitions(pelvaro_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(pelvaro_asio INTERFACE Threads::Threads)
if(WIN32)
  target_compile_definitions(pelvaro_asio INTERFACE _WIN32_WINNT=0x0A00)
  target_link_libraries(pelvaro_asio INTERFACE ws2_32 mswsock)
endif()
