; The Windows installer: Mirelda for every account of the machine, in Program Files\Mirelda,
; with a Start-menu entry and an uninstaller registered under Apps / Add or Remove Programs.
; tools/package-windows stages the program folder and writes the lists of its files
; (files.nsh, removal.nsh) before it runs makensis. Both /S: silent.
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit programs can.
Target amd64-unicode
SetCompressor /SOLID lzma
!include MUI2.nsh
!include x64.nsh

!ifndef VERSION
  !error "tools/package-windows defines VERSION, STAGE, OUTFILE and SIZE_KB"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirelda"

Name "Mirelda ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Mirelda"
RequestExecutionLevel admin
BrandingText "Wendholm Elektronik"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Mirelda"
VIAddVersionKey /LANG=1031 "CompanyName" "Wendholm Elektronik"
VIAddVersionKey /LANG=1031 "FileDescription" "Mirelda ${VERSION} Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Wendholm Elektronik"

!define MUI_ICON "${STAGE}\mirelda.ico"
!define MUI_UNICON "${STAGE}\mirelda.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the default; the other is chosen on an English system.
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Mirelda benötigt ein 64-Bit-Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Mirelda"
  SetOutPath "$INSTDIR"
  !include "${STAGE}\..\files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Mirelda.lnk" "$INSTDIR\mirelda.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Mirelda"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Wendholm Elektronik"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirelda.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there goes: a folder the user chose may hold more.
Section "Uninstall"
  Delete "$SMPROGRAMS\Mirelda.lnk"
  !include "${STAGE}\..\removal.nsh"
  ; The tone cache, where the program folder was writable (run as administrator).
  Delete "$INSTDIR\Sound\*.wav"
  Delete "$INSTDIR\Sound\.*.tmp"
  RMDir "$INSTDIR\Sound"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
