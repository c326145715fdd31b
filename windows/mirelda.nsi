; The Windows installer, by NSIS's multi-user conventions: for this account alone into
; %LOCALAPPDATA%\Programs\Mirelda (/CurrentUser, the default without administrator rights),
; or for every account into Program Files\Mirelda (/AllUsers, the default for an
; administrator), with a Start-menu entry and an uninstaller registered under Apps / Add or
; Remove Programs (HKCU or HKLM). An earlier installation is replaced in its own folder.
; tools/package-windows stages the program folder and writes the lists of its files
; (files.nsh, shipped.nsh, removal.nsh, install-files.txt) before it runs makensis; with
; SIGN defined, the uninstaller and the installer are signed by that command. Both /S: silent.
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit programs can.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all

!ifndef VERSION
  !error "tools/package-windows defines VERSION, STAGE, OUTFILE and SIZE_KB"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirelda"
; What this installer wrote, one path a line, relative to the folder; a directory ends in \.
!define MANIFEST "install-files.txt"
; Held by the running program (app/RunningMark.cpp): per session, and across sessions.
!define MUTEX_SESSION "Local\Mirelda"
!define MUTEX_MACHINE "Global\Mirelda"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Mirelda"
; The folder and the kind of an earlier installation, from its Uninstall entry.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "$(AllUsersNotPossible)"
!define MULTIUSER_INIT_FUNCTIONQUIT RefusedQuit
; The uninstaller finds its kind by itself (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include TextFunc.nsh

!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

Name "Mirelda ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Wendholm Elektronik"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1031 "ProductName" "Mirelda"
VIAddVersionKey /LANG=1031 "CompanyName" "Wendholm Elektronik"
VIAddVersionKey /LANG=1031 "FileDescription" "Mirelda ${VERSION} Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Wendholm Elektronik"

!define MUI_ICON "${STAGE}\mirelda.ico"
!define MUI_UNICON "${STAGE}\mirelda.ico"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the default; the other is chosen on an English system.
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "English"

LangString Needs64Bit 1031 "Mirelda benötigt ein 64-Bit-Windows."
LangString Needs64Bit 1033 "Mirelda needs a 64-bit Windows."
LangString AllUsersNotPossible 1031 "Für alle Benutzer dieses Computers kann nur ein Administrator Mirelda installieren."
LangString AllUsersNotPossible 1033 "Only an administrator can install Mirelda for all users of this computer."
LangString UnAllUsersNotPossible 1031 "Mirelda ist für alle Benutzer installiert; nur ein Administrator kann es entfernen."
LangString UnAllUsersNotPossible 1033 "Mirelda is installed for all users; only an administrator can remove it."
LangString StillRunning 1031 "Mirelda läuft noch. Bitte beenden Sie Mirelda und wählen Sie dann „Wiederholen“."
LangString StillRunning 1033 "Mirelda is still running. Please close Mirelda, then choose Retry."

; Whether a copy of the program runs ($2: 1 or 0): in this session, and for a per-machine
; installation in any session. Another account's mark cannot be opened, only seen: access
; denied.
!macro MIRELDA_RUNNING_CHECK UN
  Function ${UN}IsRunning
    Push $0
    Push $1
    StrCpy $2 0
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX_SESSION}") p.r0 ?e'
    Pop $1
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
      StrCpy $2 1
    ${ElseIf} $MultiUser.InstallMode == "AllUsers"
      System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX_MACHINE}") p.r0 ?e'
      Pop $1
      ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        StrCpy $2 1
      ${ElseIf} $1 = 5
        StrCpy $2 1
      ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
  FunctionEnd

  ; Asks the user to close the program until it is closed or the user gives up; silent, it
  ; gives up at once. Nothing has been changed when it gives up.
  Function ${UN}EnsureNotRunning
    ${Do}
      Call ${UN}IsRunning
      ${If} $2 = 0
        Return
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY retry
      SetErrorLevel 3
      Quit
      retry:
    ${Loop}
  FunctionEnd
!macroend
!insertmacro MIRELDA_RUNNING_CHECK ""
!insertmacro MIRELDA_RUNNING_CHECK "un."

Function RefusedQuit
  SetErrorLevel 2
  Quit
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "$(Needs64Bit)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetRegView 64
  ; A folder given with /D= wins over the default and the remembered one.
  StrCpy $3 $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $3 != ""
    StrCpy $INSTDIR $3
  ${EndIf}
  Call EnsureNotRunning
FunctionEnd

; Whether $0, a line of an earlier manifest, is a file or folder this version has too
; ($1: 1 or 0). The list comes from tools/package-windows.
Function IsShipped
  StrCpy $1 1
  !include "${STAGE}\..\shipped.nsh"
  StrCpy $1 0
  shipped:
FunctionEnd

; Reads the manifest in $INSTDIR line by line and calls the function named in $5 with each
; safe line in $0 (a path inside the folder). Returns with the error flag when there is none.
!macro MIRELDA_EACH_LISTED UN STRFUNC
  Function ${UN}EachListed
    ClearErrors
    FileOpen $4 "$INSTDIR\${MANIFEST}" r
    IfErrors done
    ${Do}
      ClearErrors
      FileRead $4 $0
      ${If} ${Errors}
        ${Break}
      ${EndIf}
      ${${UN}TrimNewLines} $0 $0
      ; Nothing outside the folder: no drive, no root, no way up.
      ${${STRFUNC}StrStr} $1 $0 ".."
      ${If} $0 == ""
      ${OrIf} $1 != ""
        ${Continue}
      ${EndIf}
      ${${STRFUNC}StrStr} $1 $0 ":"
      StrCpy $2 $0 1
      ${If} $1 != ""
      ${OrIf} $2 == "\"
      ${OrIf} $2 == "/"
        ${Continue}
      ${EndIf}
      Call $5
    ${Loop}
    FileClose $4
    ClearErrors
    Return
    done:
    SetErrors
  FunctionEnd
!macroend

; Takes away one entry of a manifest: a folder only when empty, never with what else is in it.
!macro MIRELDA_REMOVE_ENTRY UN
  Function ${UN}RemoveEntry
    StrCpy $2 $0 "" -1
    ${If} $2 == "\"
      RMDir "$INSTDIR\$0"
    ${Else}
      Delete "$INSTDIR\$0"
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro MIRELDA_REMOVE_ENTRY ""
!insertmacro MIRELDA_REMOVE_ENTRY "un."

Function RemoveIfObsolete
  Push $1
  Call IsShipped
  ${If} $1 = 0
    Call RemoveEntry
  ${EndIf}
  Pop $1
FunctionEnd

${Using:StrFunc} UnStrStr
!insertmacro MIRELDA_EACH_LISTED "" ""
!insertmacro MIRELDA_EACH_LISTED "un." "Un"

Section "Mirelda"
  ; The program may have been started while the pages were shown.
  Call EnsureNotRunning
  SetOutPath "$INSTDIR"
  ; An upgrade: what the earlier version had and this one has not goes first.
  GetFunctionAddress $5 RemoveIfObsolete
  Call EachListed
  !include "${STAGE}\..\files.nsh"
  SetOutPath "$INSTDIR"
  File "/oname=${MANIFEST}" "${STAGE}\..\${MANIFEST}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Started in the program folder, where it looks for its tone cache.
  CreateShortcut "$SMPROGRAMS\Mirelda.lnk" "$INSTDIR\mirelda.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Mirelda"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Wendholm Elektronik"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirelda.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; The uninstaller belongs to the installation it sits in ($INSTDIR, its own folder): per
; user when this account's entry names that folder, else per machine. Not through
; MultiUser's mode functions: they would take the folder from the registry instead.
Function un.onInit
  SetRegView 64
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    StrCpy $MultiUser.InstallMode "CurrentUser"
    SetShellVarContext current
  ${Else}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
    ${AndIf} $0 != "Power"
      MessageBox MB_ICONSTOP "$(UnAllUsersNotPossible)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $MultiUser.InstallMode "AllUsers"
    SetShellVarContext all
  ${EndIf}
  Call un.EnsureNotRunning
FunctionEnd

; Only what the installer put there goes: a folder the user chose may hold more.
Section "Uninstall"
  Call un.EnsureNotRunning
  Delete "$SMPROGRAMS\Mirelda.lnk"
  GetFunctionAddress $5 un.RemoveEntry
  Call un.EachListed
  ${If} ${Errors}
    ; An installation from before the manifest: this version's own list.
    !include "${STAGE}\..\removal.nsh"
  ${EndIf}
  ; The tone cache, where the program folder was writable.
  Delete "$INSTDIR\Sound\*.wav"
  Delete "$INSTDIR\Sound\.*.tmp"
  RMDir "$INSTDIR\Sound"
  Delete "$INSTDIR\${MANIFEST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
