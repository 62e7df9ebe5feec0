; The per-user installer of ゆらね: no administrator rights, into %LOCALAPPDATA%\Programs\yurane,
; a Start-menu entry, an optional start at sign-in, and an uninstaller in the user's Apps list
; that removes what was installed (the settings only when asked). A ゆらね that runs is ended
; first, asked before unless silent. Silent choices: /AUTOSTART starts it at sign-in,
; uninstall.exe /REMOVESETTINGS removes the settings too.
; makensis -INPUTCHARSET UTF8 -DVERSION= -DSTAGE= -DFILES= -DICON= -DOUTFILE= yurane.nsi
; A 64-bit installer for the 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP "ゆらね"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\yurane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\yurane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "Sections.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\yurane.exe"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${APP} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"

; $0: 1 while a ゆらね runs for this user, 0 otherwise. It holds its instance lock open without
; sharing until its process has ended.
!macro ProgramRuns un
  Function ${un}ProgramRuns
    StrCpy $0 0
    ${If} ${FileExists} "$LOCALAPPDATA\yurane\yurane.lock"
      ClearErrors
      FileOpen $1 "$LOCALAPPDATA\yurane\yurane.lock" r
      ${If} ${Errors}
        StrCpy $0 1
      ${Else}
        FileClose $1
      ${EndIf}
    ${EndIf}
  FunctionEnd
!macroend

; Ends a ゆらね that runs, as its menu's 終了 does (the positions are saved), before its files are
; replaced or removed; asks first unless silent. One that waits for the user in a dialog refuses
; to end: then nothing is changed.
!macro EndRunningProgram un
  Function ${un}EndRunningProgram
    Call ${un}ProgramRuns
    ${If} $0 == 0
    ${OrIfNot} ${FileExists} "$INSTDIR\yurane.exe"
      Return
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONQUESTION "「 ${APP} 」が起動しています。終了して続けますか？" \
      /SD IDOK IDOK end
    Abort
  end:
    ExecWait '"$INSTDIR\yurane.exe" --quit' $2
    ; The answer comes before the process has gone: its lock tells when it has.
    StrCpy $3 0
    ${DoWhile} $2 != 2
      Call ${un}ProgramRuns
      ${If} $0 == 0
        Return
      ${EndIf}
      ${If} $3 >= 200
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 1
      Sleep 50
    ${Loop}
    MessageBox MB_OK|MB_ICONSTOP "「 ${APP} 」を終了できませんでした。開いているダイアログを閉じてから、もう一度実行してください。" \
      /SD IDOK
    Abort
  FunctionEnd
!macroend

!insertmacro ProgramRuns ""
!insertmacro ProgramRuns "un."
!insertmacro EndRunningProgram ""
!insertmacro EndRunningProgram "un."

Section "${APP}" SecProgram
  SectionIn RO
  Call EndRunningProgram
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\yurane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The ${APP} developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\yurane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "サインイン時に起動する" SecStartAtSignIn
  WriteRegStr HKCU "${RUN_KEY}" "yurane" '"$INSTDIR\yurane.exe"'
SectionEnd

Section "un.${APP}" SecUnProgram
  SectionIn RO
  Call un.EndRunningProgram
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "yurane"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The instance lock the program keeps while it runs.
  Delete "$LOCALAPPDATA\yurane\yurane.lock"
  RMDir "$LOCALAPPDATA\yurane"
SectionEnd

Section /o "un.設定 (yurane.ini) も削除する" SecUnSettings
  Delete "$APPDATA\yurane\yurane.ini"
  RMDir "$APPDATA\yurane"
SectionEnd

; The silent choices, on the components pages too.
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecStartAtSignIn}
  ${EndIf}
FunctionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnSettings}
  ${EndIf}
FunctionEnd
