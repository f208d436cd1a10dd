# pelvaro.exe as a Windows program: the GUI subsystem, and one resource file
# with the manifest, the icon (made from the SVG) and the version information;
# brenvad-testserver.exe, a console program, gets version information alone.
set_target_properties(pelvaro PROPERTIES WIN32_EXECUTABLE ON)

find_program(PELVARO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PELVARO_ICOTOOL icotool REQUIRED)
find_program(PELVARO_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres REQUIRED)

set(pelvaro_svg ${PROJECT_SOURCE_DIR}/data/${PELVARO_APP_ID}.svg)
set(pelvaro_icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
set(PELVARO_ICO ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.ico)
# The sizes Windows asks for at 100 % to 250 % scaling; 256 is kept as PNG.
set(pelvaro_icon_sizes 16 20 24 32 40 48 64 256)
set(pelvaro_icon_pngs)
foreach(size ${pelvaro_icon_sizes})
  set(png ${pelvaro_icon_dir}/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pelvaro_icon_dir}
    COMMAND ${PELVARO_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${pelvaro_svg}
    DEPENDS ${pelvaro_svg} VERBATIM)
  list(APPEND pelvaro_icon_pngs ${png})
endforeach()
list(FILTER pelvaro_icon_pngs EXCLUDE REGEX "/256\\.png$")
add_custom_command(OUTPUT ${PELVARO_ICO}
  COMMAND ${PELVARO_ICOTOOL} --create --output=${PELVARO_ICO} ${pelvaro_icon_pngs} --raw=${pelvaro_icon_dir}/256.png
  DEPENDS ${pelvaro_icon_pngs} ${pelvaro_icon_dir}/256.png VERBATIM)

set(PELVARO_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(PELVARO_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# The publisher, as the programs' version information, the installers and
# their Add/Remove entries all name it.
set(PELVARO_PUBLISHER "Pelvaro developers")
set(PELVARO_COPYRIGHT "Copyright (C) 2026 ${PELVARO_PUBLISHER}")

# Writes the version information of TARGET as NAME-version.rc.
function(pelvaro_version_rc name description)
  set(PELVARO_RC_NAME ${name})
  set(PELVARO_RC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}-version.rc @ONLY)
endfunction()
pelvaro_version_rc(pelvaro "${PROJECT_DESCRIPTION}")
pelvaro_version_rc(brenvad-testserver "Stand-in brenvad server for trying and testing Pelvaro")

set(PELVARO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.manifest)
configure_file(data/windows/pelvaro.manifest ${PELVARO_MANIFEST} @ONLY)
configure_file(data/windows/pelvaro.rc.in ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.rc @ONLY)

# windres is run directly: the compile options of the C++ code are not its own.
set(pelvaro_resources ${CMAKE_CURRENT_BINARY_DIR}/pelvaro_resources.o)
set(pelvaro_wx_includes "$<TARGET_PROPERTY:pelvaro_wx_gui,INTERFACE_INCLUDE_DIRECTORIES>")
add_custom_command(OUTPUT ${pelvaro_resources}
  COMMAND ${PELVARO_WINDRES} "-I$<JOIN:${pelvaro_wx_includes},;-I>" -I${CMAKE_CURRENT_BINARY_DIR} -D__WXMSW__
    -i ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.rc -o ${pelvaro_resources}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.rc ${CMAKE_CURRENT_BINARY_DIR}/pelvaro-version.rc
    ${PELVARO_MANIFEST} ${PELVARO_ICO}
  COMMAND_EXPAND_LISTS VERBATIM)
target_sources(pelvaro PRIVATE ${pelvaro_resources})

set(pelvaro_server_resources ${CMAKE_CURRENT_BINARY_DIR}/brenvad-testserver_resources.o)
add_custom_command(OUTPUT ${pelvaro_server_resources}
  COMMAND ${PELVARO_WINDRES} -i ${CMAKE_CURRENT_BINARY_DIR}/brenvad-testserver-version.rc -o ${pelvaro_server_resources}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/brenvad-testserver-version.rc VERBATIM)
target_sources(brenvad-testserver PRIVATE ${pelvaro_server_resources})
