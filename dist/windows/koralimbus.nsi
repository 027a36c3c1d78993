; koralimbus.nsi -- the Windows installer, made by tools/windows-build.sh with Debian's makensis:
;   makensis -DVERSION=1.0.0 -DSTAGE=folder -DFILES=files.nsh -DICON=koralimbus.ico -DOUTFILE=setup.exe
; STAGE is the zip's folder; FILES the File and Delete lines for each file in it, written by the
; build, so that the uninstaller removes exactly what was installed.
;
; For the current user, without administrator rights, unless /ALLUSERS is given (which asks for
; them). Switches: /S silent; /ALLUSERS; /NODESKTOP no desktop shortcut; /D=FOLDER (last) the
; folder. The uninstaller: /S silent, which keeps the player's settings unless /REMOVESETTINGS
; is given too; without /S it asks.
; 64-bit, as the game is: it runs where the game runs (and under Wine without its 32-bit part).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
SetDateSave on

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define NAME "Koralimbus 2"
!define PUBLISHER "the Koralimbus developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Koralimbus"
!define SETTINGS "koralimbus"  ; the folder in %APPDATA% (program/config_home_windows.cpp)

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Koralimbus"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} installer"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\koralimbus.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licences\koralimbus.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var AllUsers

; A switch given on the command line, such as /ALLUSERS.
!macro Switch NAME RESULT
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "${NAME}" $R8
  ${IfNot} ${Errors}
    StrCpy ${RESULT} 1
  ${Else}
    StrCpy ${RESULT} 0
  ${EndIf}
!macroend

; All users: Program Files, the machine's Start menu and list of programs. That needs an
; administrator: the installer starts itself again as one (Windows asks the player).
Function .onInit
  !insertmacro Switch "/ALLUSERS" $AllUsers
  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
      ${GetParameters} $R9
      ExecShell "runas" "$EXEPATH" "$R9"
      Quit
    ${EndIf}
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\Koralimbus"
  ${Else}
    SetShellVarContext current
  ${EndIf}
  !insertmacro Switch "/NODESKTOP" $0
  ${If} $0 == 1
    SectionSetFlags 1 0
  ${EndIf}
FunctionEnd

Section "${NAME}" SecGame
  SectionIn RO
  !define INSTALL
  !include "${FILES}"
  !undef INSTALL
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\koralimbus.exe" "" "$INSTDIR\koralimbus.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  ${If} $AllUsers == 1
    SetRegView 64
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\koralimbus.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\koralimbus.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${EndIf}
SectionEnd

Section "Desktop shortcut" SecDesktop
  CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\koralimbus.exe" "" "$INSTDIR\koralimbus.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "The game, its drivers, the players' notes and the licences."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to the game on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller is installed for all users when the machine's list of programs names its folder.
Function un.onInit
  SetRegView 64
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "admin"
      ${GetParameters} $R9
      ExecShell "runas" "$EXEPATH" "$R9 _?=$INSTDIR"
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    StrCpy $AllUsers 0
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Screenshots the player saved beside the program stay, and with them the folder.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}

  ; The player's settings are the player's own: asked for, kept by a silent uninstall unless
  ; /REMOVESETTINGS is given.
  SetShellVarContext current
  ${If} ${FileExists} "$APPDATA\${SETTINGS}\*.*"
    !insertmacro Switch "/REMOVESETTINGS" $0
    ${If} $0 == 1
      RMDir /r "$APPDATA\${SETTINGS}"
    ${Else}
      MessageBox MB_YESNO|MB_ICONQUESTION "Remove your settings too ($APPDATA\${SETTINGS})?" /SD IDNO IDNO keep
      RMDir /r "$APPDATA\${SETTINGS}"
      keep:
    ${EndIf}
  ${EndIf}
SectionEnd
