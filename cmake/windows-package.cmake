# The Windows packages: an NSIS installer (Program Files, Start menu entries,
# an uninstaller) and a portable zip, both holding the two programs alone.
install(TARGETS pelvaro brenvad-testserver RUNTIME DESTINATION . COMPONENT windows)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};windows;/")
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME "Pelvaro-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_VENDOR "Pelvaro")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Pelvaro")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Pelvaro")
set(CPACK_PACKAGE_EXECUTABLES pelvaro Pelvaro brenvad-testserver "Brenvad test server")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Pelvaro")
set(CPACK_NSIS_DISPLAY_NAME "Pelvaro")
set(CPACK_NSIS_MUI_ICON "${PELVARO_ICO}")
set(CPACK_NSIS_MUI_UNIICON "${PELVARO_ICO}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "pelvaro.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
# A 64-bit installer for a 64-bit program: Program Files and the registry
# without the 32-bit redirection, and it runs where only 64-bit Wine is.
# The uninstaller removes the product's key, and at its end also the vendor's
# above it, which would otherwise stay behind empty.
set(CPACK_NSIS_DEFINES "Target amd64-unicode
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"
FunctionEnd")
