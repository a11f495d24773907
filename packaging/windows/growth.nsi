; The Windows installer: growth.exe and the command-line growth-batch.exe
; into Program Files, a Start-menu entry, an entry under "Apps" / "Programs
; and Features" with its uninstaller.
; makensis is given VERSION, EXE, BATCH_EXE, LICENSE, ICON and OUTFILE with -D.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define ID "org.increasingreturns.growth"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${ID}"

Name "growth"
Caption "growth ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\growth"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
LicenseData "${LICENSE}"
; The same bytes from the same sources.
SetDateSave off

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "growth"
VIAddVersionKey "FileDescription" "growth with increasing returns (installer)"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 the growth authors. MIT License."
VIAddVersionKey "CompanyName" "the growth authors"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "growth"
  SetOutPath "$INSTDIR"
  File "/oname=growth.exe" "${EXE}"
  File "/oname=growth-batch.exe" "${BATCH_EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\growth.lnk" "$INSTDIR\growth.exe" "" "$INSTDIR\growth.exe" 0 SW_SHOWNORMAL "" \
                 "growth with increasing returns"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "growth"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the growth authors"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\growth.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\growth.lnk"
  Delete "$INSTDIR\growth.exe"
  Delete "$INSTDIR\growth-batch.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
