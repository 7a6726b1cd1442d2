; Tessary's installer, built by scripts/package.sh with the distribution's makensis:
;   makensis -DVERSION=MAJOR.MINOR -DVERSION_QUAD=MAJOR.MINOR.0.0 -DSTAGE=folder -DOUTFILE=file Tessary.nsi
; STAGE holds what is installed: Tessary.exe, Keytrap.dll, Tessary.html, ReadMe.txt, Licences\.
;
; A per-user install, as for a program that needs no administrator: files under the user's
; local Programs folder, the Start-menu shortcut, the installed-programs entry and the optional
; start at sign-in all under the current user (HKCU), no elevation asked.
;
; Exit codes: 0 done; 1 cancelled by the user; 2 stopped by an error (NSIS's own);
; 3 Tessary is running and this is a silent run (it is never ended for a silent run).

Unicode true
!ifndef VERSION | VERSION_QUAD | STAGE | OUTFILE
  !error "VERSION, VERSION_QUAD, STAGE and OUTFILE come from scripts/package.sh"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define PRODUCT "Tessary"
!define PUBLISHER "The Tessary developers"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessary"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define SETTINGS_KEY "Software\Tessary"
!define EXIT_RUNNING 3

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tessary"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${STAGE}\Tessary.ico"
!define MUI_UNICON "${STAGE}\Tessary.ico"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tessary.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Tessary now"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- A running Tessary ---------------------------------------------------------------------
; Its main window (class "#32770", caption "Tessary"; one copy runs at a time) is asked to
; close, as its own Quit does: a capture not saved asks first, and the wait lasts until the
; user has answered. A silent run asks nothing and ends Tessary never: it stops with
; EXIT_RUNNING.
!macro CLOSE_TESSARY un who
Function ${un}CloseTessary
  Push $0
  Push $1
  Push $2
  StrCpy $2 0
  ${Do}
    FindWindow $0 "#32770" "Tessary"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Quit
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Tessary is running. It must close before ${who} can go on.$\n$\nOK asks Tessary to close (a capture that was not saved asks whether to save it first); Cancel leaves Tessary running and stops ${who}." IDOK close
    SetErrorLevel 1
    Quit
    close:
    StrCpy $2 1
    System::Call "user32::PostMessage(p r0, i ${WM_CLOSE}, p 0, p 0)"
    ; Wait while Tessary answers or asks its own questions; after two minutes ask again.
    StrCpy $1 0
    ${Do}
      Sleep 250
      FindWindow $0 "#32770" "Tessary"
      IntOp $1 $1 + 1
      ${If} $1 >= 480
        ${Break}
      ${EndIf}
    ${LoopUntil} $0 = 0
  ${Loop}
  ; The window is gone; the process ends a moment later and lets go of its files.
  ${If} $2 = 1
    StrCpy $1 0
    ${Do}
      ${IfNot} ${FileExists} "$INSTDIR\Tessary.exe"
        ${Break}
      ${EndIf}
      ClearErrors
      FileOpen $0 "$INSTDIR\Tessary.exe" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
      Sleep 250
      IntOp $1 $1 + 1
    ${LoopUntil} $1 >= 40
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CLOSE_TESSARY "" "Setup"
!insertmacro CLOSE_TESSARY "un." "the removal"

; ---- Keytrap.dll ---------------------------------------------------------------------------
; Other programs keep the hook library mapped for a while after the hooks are removed (the
; system unloads it from each when that program next gets input). Removal is retried for a
; few seconds; a copy still held is renamed aside (a mapped file can be renamed, not removed)
; and removed at the next sign-in.
!macro REMOVE_KEYTRAP un
Function ${un}RemoveKeytrap
  Push $0
  Push $1
  ; Copies set aside by an earlier run that nobody holds any more.
  Delete "$INSTDIR\Keytrap.old*"
  StrCpy $1 0
  ${Do}
    ${IfNot} ${FileExists} "$INSTDIR\Keytrap.dll"
      ${Break}
    ${EndIf}
    Delete "$INSTDIR\Keytrap.dll"
    ${If} ${FileExists} "$INSTDIR\Keytrap.dll"
      Sleep 250
    ${EndIf}
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 20
  ${If} ${FileExists} "$INSTDIR\Keytrap.dll"
    StrCpy $1 1
    ${DoWhile} ${FileExists} "$INSTDIR\Keytrap.old$1"
      Delete "$INSTDIR\Keytrap.old$1"
      ${IfNot} ${FileExists} "$INSTDIR\Keytrap.old$1"
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
    ${Loop}
    Rename "$INSTDIR\Keytrap.dll" "$INSTDIR\Keytrap.old$1"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\Keytrap.old*"
    WriteRegStr HKCU "${RUNONCE_KEY}" "TessaryCleanup" '"$SYSDIR\cmd.exe" /c del /f /q "$INSTDIR\Keytrap.old*" & rmdir "$INSTDIR"'
  ${Else}
    DeleteRegValue HKCU "${RUNONCE_KEY}" "TessaryCleanup"
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REMOVE_KEYTRAP ""
!insertmacro REMOVE_KEYTRAP "un."

; ---- Install -------------------------------------------------------------------------------

Section "Tessary" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call CloseTessary
  SetOutPath "$INSTDIR"
  Call RemoveKeytrap
  File "${STAGE}\Tessary.exe"
  File "${STAGE}\Keytrap.dll"
  File "${STAGE}\Tessary.html"
  File "${STAGE}\ReadMe.txt"
  SetOutPath "$INSTDIR\Licences"
  File "${STAGE}\Licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tessary.lnk" "$INSTDIR\Tessary.exe" "" "$INSTDIR\Tessary.exe" 0 SW_SHOWNORMAL "" "Capture the screen, a window or an area"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Tessary.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; Returns when the removal is done, with the uninstaller's exit code (see the uninstaller).
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$SYSDIR\cmd.exe" /c copy /y "$INSTDIR\Uninstall.exe" "%TEMP%\Tessary-Uninstall.exe" >nul && "%TEMP%\Tessary-Uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start Tessary when I sign in" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Tessary" '"$INSTDIR\Tessary.exe" /tray'
SectionEnd

Section "-AutostartOff"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "Tessary"
  ${EndIf}
SectionEnd

Function .onInit
  SetShellVarContext current
  ; An install over an earlier one keeps its choice of the start at sign-in.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Tessary"
  ${If} $0 != ""
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 == "1"
      !insertmacro SelectSection ${SecAutostart}
    ${Else}
      !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
  ${EndIf}
  Call CloseTessary
FunctionEnd

; ---- Uninstall -----------------------------------------------------------------------------
; Removes what the installer made and nothing else: the user's pictures and the hot-key file
; keydat.dat (which other installs may share) stay. Started as "Uninstall.exe /S" it runs from
; a copy in the temporary folder, as every uninstaller of this kind does, and the first
; process returns at once, before the work is done. "Uninstall.exe /S _?=FOLDER" runs in
; place and returns when done, with its exit code, but cannot remove its own file, which it
; leaves for the next sign-in. The entry's QuietUninstallString has both: it copies the
; uninstaller to the temporary folder itself and waits for that copy, run with _?=.

Section "Uninstall"
  SetShellVarContext current
  Call un.CloseTessary
  Delete "$INSTDIR\Tessary.exe"
  Call un.RemoveKeytrap
  Delete "$INSTDIR\Tessary.html"
  Delete "$INSTDIR\ReadMe.txt"
  Delete "$INSTDIR\Licences\*.txt"
  RMDir "$INSTDIR\Licences"
  Delete "$SMPROGRAMS\Tessary.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Tessary"
  DeleteRegKey HKCU "${UNINST_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  Delete "$INSTDIR\Uninstall.exe"
  ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
    ; Running in place: the uninstaller holds its own file open.
    WriteRegStr HKCU "${RUNONCE_KEY}" "TessaryCleanup" '"$SYSDIR\cmd.exe" /c del /f /q "$INSTDIR\Uninstall.exe" "$INSTDIR\Keytrap.*" & rmdir "$INSTDIR"'
  ${EndIf}
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  SetShellVarContext current
  Call un.CloseTessary
FunctionEnd
