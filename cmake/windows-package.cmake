# The Windows packages, each installing per machine into Program Files:
#   - an NSIS installer (licence page, Start menu entries, a complete
#     Add/Remove entry, the test server an optional component that is off by
#     default, downgrades refused);
#   - a portable zip with both programs;
#   - an MSI for Group Policy, Intune or SCCM, built by wixl from
#     data/windows/pelvaro.wxs.in and mended by scripts/build-msi.sh
#     (scripts/build-windows.sh makes it).
# Two components: "pelvaro" (the client, its licence and the deployment
# guide) and "testserver" (the stand-in server).

# The licence in Windows' line ends, for Notepad and the licence page.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE pelvaro_license)
string(REPLACE "\n" "\r\n" pelvaro_license "${pelvaro_license}")
set(PELVARO_LICENSE_TXT ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
file(WRITE ${PELVARO_LICENSE_TXT} "${pelvaro_license}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

install(TARGETS pelvaro RUNTIME DESTINATION . COMPONENT pelvaro)
install(FILES ${PELVARO_LICENSE_TXT} docs/windows-deployment.md DESTINATION . COMPONENT pelvaro)
install(TARGETS brenvad-testserver RUNTIME DESTINATION . COMPONENT testserver)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME "Pelvaro-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_VENDOR "${PELVARO_PUBLISHER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Pelvaro")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Pelvaro")
set(CPACK_RESOURCE_FILE_LICENSE ${PELVARO_LICENSE_TXT})
set(CPACK_COMPONENTS_ALL pelvaro testserver)
set(CPACK_COMPONENT_PELVARO_DISPLAY_NAME "Pelvaro")
set(CPACK_COMPONENT_PELVARO_DESCRIPTION "The alarm-monitoring client for the operators' desks.")
set(CPACK_COMPONENT_PELVARO_REQUIRED ON)
set(CPACK_COMPONENT_TESTSERVER_DISPLAY_NAME "Brenvad test server")
set(CPACK_COMPONENT_TESTSERVER_DESCRIPTION
  "A stand-in brenvad server for trying Pelvaro out; operators' desks do not need it.")
set(CPACK_COMPONENT_TESTSERVER_DISABLED ON)
# The zip is one folder with everything.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_PACKAGE_EXECUTABLES pelvaro Pelvaro)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Pelvaro")
set(CPACK_NSIS_DISPLAY_NAME "Pelvaro")
set(CPACK_NSIS_MUI_ICON "${PELVARO_ICO}")
set(CPACK_NSIS_MUI_UNIICON "${PELVARO_ICO}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "pelvaro.exe")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")

# The test server's Start menu entry only when it was chosen; the component
# sections run before the one that makes the entries.
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  IfFileExists \\\"$INSTDIR\\\\brenvad-testserver.exe\\\" 0 +2
    CreateShortCut \\\"$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Brenvad test server.lnk\\\" \\\"$INSTDIR\\\\brenvad-testserver.exe\\\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete \\\"$SMPROGRAMS\\\\$MUI_TEMP\\\\Brenvad test server.lnk\\\"")

# The Add/Remove entry as Windows reads it: NoModify and NoRepair as DWORDs
# (CPack writes them as strings), a quiet uninstall for deployment tools,
# the folder and the size in KiB.
set(pelvaro_uninstall_key_nsis "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
# Twice escaped, as CPack's variables are read twice.
set(pelvaro_uninstall_key "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegDWORD SHCTX \\\"${pelvaro_uninstall_key}\\\" \\\"NoModify\\\" 1
  WriteRegDWORD SHCTX \\\"${pelvaro_uninstall_key}\\\" \\\"NoRepair\\\" 1
  WriteRegStr SHCTX \\\"${pelvaro_uninstall_key}\\\" \\\"QuietUninstallString\\\" '\\\"$INSTDIR\\\\Uninstall.exe\\\" /S'
  WriteRegStr SHCTX \\\"${pelvaro_uninstall_key}\\\" \\\"InstallLocation\\\" \\\"$INSTDIR\\\"
  \\\${GetSize} \\\"$INSTDIR\\\" \\\"/S=0K\\\" $0 $1 $2
  WriteRegDWORD SHCTX \\\"${pelvaro_uninstall_key}\\\" \\\"EstimatedSize\\\" $0")

# CPack's own NSIS template, with additions:
#   - where its defines go (which CPack fills itself once there are
#     components): a 64-bit installer for a 64-bit program, so Program Files
#     and the registry without the 32-bit redirection, and it runs where only
#     64-bit Wine is; the folder of an installed Pelvaro as the default
#     folder (InstallDirRegKey, from the value the template writes), so that
#     an upgrade without /D= goes where the last version is; no file dates
#     in the installer, which would be the build's (SetDateSave off: the
#     installed files are dated by the install); the installer's own
#     version information; the uninstaller signed as makensis writes it,
#     when signing (the line comes from WindowsCPack.cmake at packaging
#     time); and at the end of an uninstall, the removal of the vendor's
#     registry key, which would otherwise stay behind empty;
#   - three calls in .onInit: first a newer installed version is refused (in
#     silent mode with exit code 3, in the dialog after asking); then the
#     installed version's components are chosen, before its uninstaller
#     removes their record; and after the components are read, /TESTSERVER
#     on the command line chooses the test server, since silent installs
#     have no components page. Their functions sit after the component
#     sections, whose index names they use;
#   - the installed version's uninstaller, which runs in place, removes its
#     folder's files but cannot remove itself: it is deleted after it, and
#     the folder if empty, so that an upgrade with /D= elsewhere leaves
#     nothing in the old folder. When it is missing (its folder deleted by
#     hand), the installation is replaced in place under the same
#     Add/Remove entry; when it fails, the installer ends with exit code 4
#     before it changes anything, and says so in the dialog;
#   - a silent answer (/SD) for every message box, so that /S never waits
#     for a person: scripts/check-windows-packages.sh checks the script
#     makensis compiles;
#   - no "Uninstall" entry in the Start menu: Windows uninstalls from
#     Settings > Apps, as for the MSI.
set(pelvaro_nsis_defines "@CPACK_NSIS_DEFINES@
Target amd64-unicode
!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh
InstallDirRegKey HKLM \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \"\"
SetDateSave off
@CPACK_PELVARO_UNINSTALL_FINALIZE@
VIProductVersion ${PELVARO_VERSION_QUAD}
VIFileVersion ${PELVARO_VERSION_QUAD}
VIAddVersionKey /LANG=0 ProductName \"Pelvaro\"
VIAddVersionKey /LANG=0 ProductVersion \"${PROJECT_VERSION}\"
VIAddVersionKey /LANG=0 FileVersion \"${PROJECT_VERSION}\"
VIAddVersionKey /LANG=0 FileDescription \"Pelvaro ${PROJECT_VERSION} installer\"
VIAddVersionKey /LANG=0 CompanyName \"${PELVARO_PUBLISHER}\"
VIAddVersionKey /LANG=0 LegalCopyright \"${PELVARO_COPYRIGHT}\"
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"
FunctionEnd
")
set(pelvaro_nsis_functions "
; A newer Pelvaro is replaced by an older one only when the user says so.
Function PelvaroRefuseDowngrade
  ReadRegStr $0 HKLM \"${pelvaro_uninstall_key_nsis}\" \"DisplayVersion\"
  StrCmp $0 \"\" pelvaro_downgrade_done
  \${VersionCompare} \"$0\" \"\${VERSION}\" $1
  StrCmp $1 \"1\" 0 pelvaro_downgrade_done
  IfSilent pelvaro_downgrade_refused
  MessageBox MB_YESNO|MB_ICONEXCLAMATION \"Pelvaro $0 is installed, which is newer than this installer's \${VERSION}.$\\n$\\nReplace it with the older version?\" /SD IDNO IDYES pelvaro_downgrade_done
pelvaro_downgrade_refused:
  SetErrorLevel 3
  Quit
pelvaro_downgrade_done:
FunctionEnd

; The components of the installed version stay chosen: its uninstaller,
; which runs before the components are read, removes their record.
Function PelvaroKeepComponents
  ReadRegDWORD $0 HKLM \"${pelvaro_uninstall_key_nsis}\\Components\\testserver\" \"Installed\"
  \${If} $0 == 1
    !insertmacro SelectSection \${testserver}
  \${EndIf}
FunctionEnd

; /TESTSERVER adds the test server, which is off by default.
Function PelvaroComponentsFromCommandLine
  \${GetParameters} $0
  ClearErrors
  \${GetOptions} $0 \"/TESTSERVER\" $1
  \${IfNot} \${Errors}
    !insertmacro SelectSection \${testserver}
  \${EndIf}
FunctionEnd

Function .onInit
  Call PelvaroRefuseDowngrade
  Call PelvaroKeepComponents
")
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in pelvaro_nsis_template)
function(pelvaro_nsis_insert anchor replacement)
  string(FIND "${pelvaro_nsis_template}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "CPack's NSIS template has no '${anchor}' any more; cmake/windows-package.cmake needs an update")
  endif()
  string(REPLACE "${anchor}" "${replacement}" pelvaro_nsis_template "${pelvaro_nsis_template}")
  set(pelvaro_nsis_template "${pelvaro_nsis_template}" PARENT_SCOPE)
endfunction()
pelvaro_nsis_insert("@CPACK_NSIS_DEFINES@\n" "${pelvaro_nsis_defines}")
pelvaro_nsis_insert("Function .onInit\n" "${pelvaro_nsis_functions}")
pelvaro_nsis_insert("  !insertmacro SectionList \"InitSection\"\n"
  "  !insertmacro SectionList \"InitSection\"\n  Call PelvaroComponentsFromCommandLine\n")
pelvaro_nsis_insert("  ExecWait '\"$0\" /S _?=$3' ;Do not copy the uninstaller to a temp file\n\n  IfErrors uninst_failed inst\n"
  "  IfFileExists \"$0\" 0 inst\n  ExecWait '\"$0\" /S _?=$3' $4\n  IfErrors uninst_failed\n  StrCmp $4 0 0 uninst_failed\n  Delete \"$0\"\n  RMDir \"$3\"\n  Goto inst\n")
pelvaro_nsis_insert("uninst_failed:\n  MessageBox MB_OK|MB_ICONSTOP \"Uninstall failed.\"\n  Abort\n"
  "uninst_failed:\n  MessageBox MB_OK|MB_ICONSTOP \"The installed Pelvaro could not be removed: its uninstaller $0 failed.$\\n$\\nNothing was installed.\" /SD IDOK\n  SetErrorLevel 4\n  Quit\n")
pelvaro_nsis_insert("    Messagebox MB_OK|MB_ICONEXCLAMATION \"Warning! PATH too long installer unable to modify PATH!\"\n"
  "    Messagebox MB_OK|MB_ICONEXCLAMATION \"Warning! PATH too long installer unable to modify PATH!\" /SD IDOK\n")
pelvaro_nsis_insert("    MessageBox MB_OK \"Download failed: $1\"\n" "    MessageBox MB_OK \"Download failed: $1\" /SD IDOK\n")
pelvaro_nsis_insert("  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Uninstall.lnk\" \"$INSTDIR\\@CPACK_NSIS_UNINSTALL_NAME@.exe\"\n" "")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/nsis/NSIS.template.in "${pelvaro_nsis_template}")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/nsis)

# Signing, when PELVARO_SIGN_PKCS12 and PELVARO_SIGN_PASSWORD are set at
# packaging time: the programs, signed once by scripts/build-windows.sh, go
# into the installer and the zip as they go into the MSI; the uninstaller is
# signed as makensis writes it, then the installer itself. The programs in
# the build tree stay unsigned, so that they can be compared byte for byte
# with another build. After the zip is made, its file dates are made the
# same for every build.
set(PELVARO_SIGN_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/sign-windows.sh)
configure_file(cmake/WindowsSign.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/WindowsSign.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/WindowsSign.cmake)
configure_file(cmake/WindowsZipDates.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/WindowsZipDates.cmake @ONLY)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/WindowsSign.cmake ${CMAKE_CURRENT_BINARY_DIR}/WindowsZipDates.cmake)
configure_file(cmake/WindowsCPack.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/WindowsCPack.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/WindowsCPack.cmake)

# The MSI's source. The UpgradeCode is Pelvaro's for good: every version
# carries it, so that a newer one finds and replaces an older one. The
# ProductCode is new for each version, derived from the UpgradeCode and the
# version, so that a rebuild of one version keeps it.
set(PELVARO_MSI_UPGRADE_CODE 768B7A64-D975-4ECB-A444-9B345BD1E691)
string(UUID PELVARO_MSI_PRODUCT_CODE NAMESPACE ${PELVARO_MSI_UPGRADE_CODE} NAME "Pelvaro ${PROJECT_VERSION}"
  TYPE SHA1 UPPER)
configure_file(data/windows/pelvaro.wxs.in ${CMAKE_CURRENT_BINARY_DIR}/pelvaro.wxs @ONLY)
# For the checks that build the MSI again.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/msi-product-code.txt "${PELVARO_MSI_PRODUCT_CODE}\n")

# The MSI from a folder of the installed files (signed, when signing), which
# scripts/build-windows.sh fills: cmake --build BUILD --target msi. wixl
# makes it, scripts/build-msi.sh mends what wixl leaves out.
set(PELVARO_MSI ${CMAKE_CURRENT_BINARY_DIR}/Pelvaro-${PROJECT_VERSION}-win64.msi)
add_custom_target(msi
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-msi.sh ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_VERSION}
    ${PELVARO_MSI_PRODUCT_CODE} ${PELVARO_MSI}
  COMMENT "Building ${PELVARO_MSI}" VERBATIM)
