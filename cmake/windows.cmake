# What the Windows programs are built with: pelvaro.exe gets one resource
# script with the manifest, the icon (made from the SVG) and the version
# information; brenvad-testserver.exe, a console program, gets version
# information alone. The programs' own lists add the scripts.

# The sizes Windows asks for at 100 % to 250 % scaling; 256 is kept as PNG.
set(PELVARO_ICO_SIZES 16 20 24 32 40 48 64 256)
set(PELVARO_ICO ${PROJECT_BINARY_DIR}/pelvaro.ico)

set(PELVARO_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(PELVARO_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
# The publisher, as the programs' version information, the installers and
# their Add/Remove entries all name it.
set(PELVARO_PUBLISHER "Pelvaro developers")
set(PELVARO_COPYRIGHT "Copyright (C) 2026 ${PELVARO_PUBLISHER}")

# Writes the version information of NAME.exe as NAME-version.rc.
function(pelvaro_version_rc name description)
  set(PELVARO_RC_NAME ${name})
  set(PELVARO_RC_DESCRIPTION "${description}")
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/version.rc.in ${PROJECT_BINARY_DIR}/${name}-version.rc @ONLY)
endfunction()
pelvaro_version_rc(pelvaro "${PROJECT_DESCRIPTION}")
pelvaro_version_rc(brenvad-testserver "Stand-in brenvad server for trying and testing Pelvaro")
set(PELVARO_SERVER_RC ${PROJECT_BINARY_DIR}/brenvad-testserver-version.rc)

set(PELVARO_MANIFEST ${PROJECT_BINARY_DIR}/pelvaro.manifest)
configure_file(data/windows/pelvaro.manifest ${PELVARO_MANIFEST} @ONLY)
set(PELVARO_RC ${PROJECT_BINARY_DIR}/pelvaro.rc)
configure_file(data/windows/pelvaro.rc.in ${PELVARO_RC} @ONLY)
# What the script includes besides the toolkit's headers.
set(PELVARO_RC_INCLUDES ${PROJECT_BINARY_DIR}/pelvaro-version.rc ${PELVARO_MANIFEST} ${PELVARO_ICO})
