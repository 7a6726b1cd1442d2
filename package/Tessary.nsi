; Tessary's installer, built by scripts/package.sh with the distribution's makensis:
;   makensis -DVERSION=MAJOR.MINOR -DVERSION_QUAD=MAJOR.MINOR.0.0 -DSTAGE=folder -DOUTFILE=file
;            -DRUNNING_MUTEX=name -DMAIN_WINDOW_PROPERTY=name Tessary.nsi
; STAGE holds what is installed: Tessary.exe, Keytrap.dll, Tessary.html, ReadMe.txt, Licences\.
; RUNNING_MUTEX and MAIN_WINDOW_PROPERTY are the program's own names for a running copy and its
; main window (base/WindowNames.h, base/MainWindowFind.h).
;
; A per-user install, as for a program that needs no administrator: files under the user's
; local Programs folder, the Start-menu shortcut, the installed-programs entry and the optional
; start at sign-in all under the current user (HKCU), no elevation asked.
;
; Exit codes: 0 done; 1 cancelled by the user; 2 stopped by an error (NSIS's own, or a file the
; uninstaller could not remove); 3 Tessary is running and this is a silent run (it is never
; ended for a silent run).

Unicode true
!ifndef VERSION | VERSION_QUAD | STAGE | OUTFILE | RUNNING_MUTEX | MAIN_WINDOW_PROPERTY
  !error "VERSION, VERSION_QUAD, STAGE, OUTFILE, RUNNING_MUTEX and MAIN_WINDOW_PROPERTY come from scripts/package.sh"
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
!define CLEANUP_VALUE "TessaryCleanup"
!define SYNCHRONIZE 0x00100000
!define EXIT_FAILED 2
!define EXIT_RUNNING 3
; Copies of Keytrap.dll set aside while another program still maps it: Keytrap.old1 and on.
!define KEYTRAP_ASIDE_MAX 9

; The licences installed under Licences\, each by its name (the uninstaller removes them so).
!macro FOR_EACH_LICENCE DO
  !insertmacro ${DO} "libjpeg-turbo.txt"
  !insertmacro ${DO} "libpng.txt"
  !insertmacro ${DO} "zlib.txt"
  !insertmacro ${DO} "mingw-w64-runtime.txt"
  !insertmacro ${DO} "gcc-runtime.txt"
  !insertmacro ${DO} "gcc-runtime-GPL-3.txt"
  !insertmacro ${DO} "nsis.txt"
!macroend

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
; Cancel on a page of the removal: its copy in the temporary folder goes (un.LeaveNoCopy).
!define MUI_CUSTOMFUNCTION_UNABORT un.LeaveNoCopy
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- A running Tessary ---------------------------------------------------------------------
; Every run of Tessary.exe holds the mutex RUNNING_MUTEX until it ends; that, not a window, says
; that Tessary runs (its message boxes have the main window's class and caption too). The main
; window, the one window marked with MAIN_WINDOW_PROPERTY, is asked to close as its own Quit
; does: a capture not saved asks first. The request goes only while the main window is enabled:
; while Tessary shows a box or a dialog of its own, the user answers that first, and Setup says
; so while it waits. A silent run asks nothing and ends Tessary never: it stops with
; EXIT_RUNNING.
!macro RUNNING_TESSARY un who
; Pushes 1 while a Tessary runs in this session, else 0.
Function ${un}TessaryRuns
  Push $0
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd

; Pushes Tessary's main window, or 0: a window of its class and caption that carries the mark.
Function ${un}TessaryMainWindow
  Push $0
  Push $1
  StrCpy $0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r0, w "#32770", w "Tessary") p .r0'
    ${If} $0 P= 0
      ${Break}
    ${EndIf}
    System::Call 'user32::GetPropW(p r0, w "${MAIN_WINDOW_PROPERTY}") p .r1'
  ${LoopUntil} $1 P<> 0
  Pop $1
  Exch $0
FunctionEnd

Function ${un}CloseTessary
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $2 0
  ${Do}
    Call ${un}TessaryRuns
    Pop $0
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel ${EXIT_RUNNING}
      Call ${un}StopUntouched
    ${EndIf}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "Tessary is running. It must close before ${who} can go on.$\n$\nOK asks Tessary to close (a capture that was not saved asks whether to save it first); Cancel leaves Tessary running and stops ${who}." IDOK close
    SetErrorLevel 1
    Call ${un}StopUntouched
    close:
    StrCpy $2 1
    Banner::show /set 76 "Waiting for Tessary to close" "If Tessary asks whether to save its capture, or shows a message or a dialog, answer it there first."
    ; $3: the close was asked for. After two minutes Setup asks again.
    StrCpy $3 0
    StrCpy $1 0
    ${Do}
      ${If} $3 = 0
        Call ${un}TessaryMainWindow
        Pop $0
        ${If} $0 P<> 0
          System::Call 'user32::IsWindowEnabled(p r0) i .r4'
          ${If} $4 <> 0
            System::Call "user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)"
            StrCpy $3 1
          ${EndIf}
        ${EndIf}
      ${EndIf}
      Sleep 250
      IntOp $1 $1 + 1
      Call ${un}TessaryRuns
      Pop $0
      ${If} $0 = 0
        ${Break}
      ${EndIf}
    ${LoopUntil} $1 >= 480
    Banner::destroy
  ${Loop}
  ; The process has ended; its files are free a moment later.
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
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
; Ends Setup before it has changed anything.
Function StopUntouched
  Quit
FunctionEnd
!insertmacro RUNNING_TESSARY "" "Setup"
!insertmacro RUNNING_TESSARY "un." "the removal"

; ---- Keytrap.dll ---------------------------------------------------------------------------
; Other programs keep the hook library mapped for a while after the hooks are removed (the
; system unloads it from each when that program next gets input). Removal is retried for a
; few seconds; a copy still held is renamed aside (a mapped file can be renamed, not removed)
; as Keytrap.oldN and removed at the next sign-in, by the uninstaller run from the RunOnce key
; (a window program: no console comes up).
!macro KEYTRAP un
; Removes the copies set aside by earlier runs that nobody holds any more; pushes how many stay.
Function ${un}RemoveAsideKeytraps
  Push $0
  ${For} $0 1 ${KEYTRAP_ASIDE_MAX}
    Delete "$INSTDIR\Keytrap.old$0"
  ${Next}
  Pop $0
  Call ${un}AsideKeytraps
FunctionEnd

; Pushes how many copies set aside there are.
Function ${un}AsideKeytraps
  Push $0
  Push $1
  StrCpy $0 0
  ${For} $1 1 ${KEYTRAP_ASIDE_MAX}
    ${If} ${FileExists} "$INSTDIR\Keytrap.old$1"
      IntOp $0 $0 + 1
    ${EndIf}
  ${Next}
  Pop $1
  Exch $0
FunctionEnd

; The sign-in clean-up is registered while a copy set aside stays, and taken away when none does.
Function ${un}KeepSignInCleanup
  Push $0
  Call ${un}AsideKeytraps
  Pop $0
  ${If} $0 > 0
    WriteRegStr HKCU "${RUNONCE_KEY}" "${CLEANUP_VALUE}" '"$INSTDIR\Uninstall.exe" /S /CLEANUP _?=$INSTDIR'
  ${Else}
    DeleteRegValue HKCU "${RUNONCE_KEY}" "${CLEANUP_VALUE}"
  ${EndIf}
  Pop $0
FunctionEnd

; Pushes 1 when Keytrap.dll is gone (removed, or renamed aside), 0 when it is still there.
Function ${un}RemoveKeytrap
  Push $0
  Push $1
  Call ${un}RemoveAsideKeytraps
  Pop $0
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
    ${For} $1 1 ${KEYTRAP_ASIDE_MAX}
      ${IfNot} ${FileExists} "$INSTDIR\Keytrap.old$1"
        ClearErrors
        Rename "$INSTDIR\Keytrap.dll" "$INSTDIR\Keytrap.old$1"
        ${ExitFor}
      ${EndIf}
    ${Next}
  ${EndIf}
  Call ${un}KeepSignInCleanup
  ${If} ${FileExists} "$INSTDIR\Keytrap.dll"
    StrCpy $0 0
  ${Else}
    StrCpy $0 1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro KEYTRAP ""
!insertmacro KEYTRAP "un."

; ---- Install -------------------------------------------------------------------------------

!macro INSTALL_LICENCE NAME
  File "${STAGE}\Licences\${NAME}"
!macroend

Section "Tessary" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call CloseTessary
  SetOutPath "$INSTDIR"
  ; A library still held is set aside; if even that fails, File says so and offers a retry.
  Call RemoveKeytrap
  Pop $0
  File "${STAGE}\Tessary.exe"
  File "${STAGE}\Keytrap.dll"
  File "${STAGE}\Tessary.html"
  File "${STAGE}\ReadMe.txt"
  SetOutPath "$INSTDIR\Licences"
  !insertmacro FOR_EACH_LICENCE INSTALL_LICENCE
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tessary.lnk" "$INSTDIR\Tessary.exe" "" "$INSTDIR\Tessary.exe" 0 SW_SHOWNORMAL "" "Capture the screen, a window or an area"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Tessary.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; Runs in place and returns when the removal is done, with the uninstaller's exit code (see
  ; the uninstaller). No command interpreter: the folder is taken as it is, whatever it holds
  ; (_?= takes the rest of the line, spaces included).
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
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
; Removes what the installer made, each file by its name, and nothing else: whatever else the
; folder holds, the user's pictures and the hot-key file keydat.dat (which other installs may
; share) stay. Each removal is checked. A file that cannot be removed is named (exit code
; EXIT_FAILED in a silent run) and the installed-programs entry, the settings and the
; uninstaller stay, so that the removal can be run again; Tessary.exe that cannot be removed
; stops the removal before anything else goes. A Keytrap.dll set aside for the next sign-in
; counts as removed.
;
; Started as "Uninstall.exe /S" (or from the entry's UninstallString) it runs from a copy that
; NSIS makes in the temporary folder, and the first process returns at once. "Uninstall.exe /S
; _?=FOLDER", the entry's QuietUninstallString, runs in place and returns when done, with its
; exit code. A running uninstaller holds its own file open, so it goes once that process has
; ended:
; - run in place, the uninstaller leaves a copy of itself in a folder of its own in the
;   temporary folder, "Tessary-removal-N", started as "Uninstall.exe /S /LEFTOVER _?=FOLDER":
;   it removes FOLDER\Uninstall.exe as soon as that is free, and the folder with it;
; - NSIS's copy and that one remove themselves: each starts, with no window, a command
;   interpreter that removes the copy and its folder once the copy has ended. Only the copy's
;   own names (its folder's and its file's) are on that command line, never a path of the
;   user's, which a command interpreter could read as more than a name (& ^ % and the like).
;
; "Uninstall.exe /S /CLEANUP _?=FOLDER" is the sign-in clean-up: it removes the copies of
; Keytrap.dll set aside, and itself with the folder when Tessary is no longer installed there
; (no Tessary.exe, and no entry that names the folder: a removal that left a file keeps both).

!define CREATE_NO_WINDOW 0x08000000

Var Failed  ; the files that could not be removed, one a line

!macro UN_DELETE PATH
  Delete "${PATH}"
  ${If} ${FileExists} "${PATH}"
    StrCpy $Failed "$Failed$\n${PATH}"
  ${EndIf}
!macroend

!macro UN_DELETE_LICENCE NAME
  !insertmacro UN_DELETE "$INSTDIR\Licences\${NAME}"
!macroend

; Pushes 1 when the name is not empty and holds only letters, digits and . _ ~ - (nothing that
; a command interpreter reads as more than a name), else 0.
Function un.PlainName
  Exch $0  ; the name, then the answer
  Push $1  ; index into the name
  Push $2  ; its character
  Push $3  ; index into the allowed ones
  Push $4  ; an allowed character
  Push $5  ; the answer so far
  StrLen $1 $0
  StrCpy $5 1
  ${If} $1 = 0
    StrCpy $5 0
  ${EndIf}
  ${DoWhile} $1 > 0
    IntOp $1 $1 - 1
    StrCpy $2 $0 1 $1
    StrCpy $3 0
    ${Do}
      ; == ignores case: the lower-case letters stand for both.
      StrCpy $4 "abcdefghijklmnopqrstuvwxyz0123456789._~-" 1 $3
      ${If} $4 == ""
        StrCpy $5 0
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 1
    ${LoopUntil} $4 == $2
  ${Loop}
  StrCpy $0 $5
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Starts, with no window, the command that removes FILE from the folder NAME under PARENT once
; the running uninstaller has let go of it, and then the folder. Push PARENT, NAME, FILE.
Function un.RemoveWhenFree
  Exch $2  ; FILE
  Exch
  Exch $1  ; NAME
  Exch 2
  Exch $0  ; PARENT
  Push $3
  Push $4
  Push $5
  ; Up to a minute: the uninstaller ends a moment after it starts this.
  StrCpy $3 '"$SYSDIR\cmd.exe" /d /q /c cd "$1" & for /l %i in (1,1,60) do (del /f /q "$2" >nul 2>&1 & if exist "$2" (ping -n 2 localhost >nul) else (cd .. & rmdir "$1" & exit))'
  System::Call '*(i 68, &v64) p .r4'
  System::Call '*(p, p, i, i) p .r5'
  System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i ${CREATE_NO_WINDOW}, p 0, w r0, p r4, p r5) i .r3'
  ${If} $3 <> 0
    System::Call '*$5(p .r3, p .r4)'
    System::Call 'kernel32::CloseHandle(p r3)'
    System::Call 'kernel32::CloseHandle(p r4)'
  ${EndIf}
  System::Free $5
  System::Free $4
  Pop $5
  Pop $4
  Pop $3
  Pop $0
  Pop $2
  Pop $1
FunctionEnd

Var OwnFileGoes  ; 1 once un.RemoveOwnFile has seen to it

; The running uninstaller's own file, and with it the folder it stands in.
Function un.RemoveOwnFile
  ${If} $OwnFileGoes = 1
    Return
  ${EndIf}
  StrCpy $OwnFileGoes 1
  Push $0
  Push $1
  Push $2
  ${If} $EXEDIR == $INSTDIR
    ; In place: a copy, started in a folder of its own, removes this file once it is free.
    StrCpy $0 0
    ${Do}
      IntOp $0 $0 + 1
      StrCpy $1 "Tessary-removal-$0"
    ${LoopWhile} ${FileExists} "$TEMP\$1\*.*"
    CreateDirectory "$TEMP\$1"
    CopyFiles /SILENT "$EXEPATH" "$TEMP\$1\Uninstall.exe"
    ${If} ${FileExists} "$TEMP\$1\Uninstall.exe"
      Exec '"$TEMP\$1\Uninstall.exe" /S /LEFTOVER _?=$INSTDIR'
    ${Else}
      RMDir "$TEMP\$1"
    ${EndIf}
  ${Else}
    ; A copy in a folder of its own: NSIS's (~nsuN.tmp) or the one above.
    ${GetFileName} "$EXEDIR" $1
    StrCpy $0 $1 4
    StrCpy $2 $1 16
    ${If} $0 == "~nsu"
    ${OrIf} $2 == "Tessary-removal-"
      Push $1
      Call un.PlainName
      Pop $0
      Push $EXEFILE
      Call un.PlainName
      Pop $2
      ${If} $0 = 1
      ${AndIf} $2 = 1
        ${GetParent} "$EXEDIR" $2
        Push "$2"
        Push "$1"
        Push "$EXEFILE"
        Call un.RemoveWhenFree
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A removal that stops or is cancelled before it has removed anything: its copy in the temporary
; folder goes; the uninstaller in place stays.
Function un.LeaveNoCopy
  ${If} $EXEDIR != $INSTDIR
    Call un.RemoveOwnFile
  ${EndIf}
FunctionEnd

Function un.StopUntouched
  Call un.LeaveNoCopy
  Quit
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.CloseTessary
  ; Not in the folder that goes.
  SetOutPath "$TEMP"
  StrCpy $Failed ""
  !insertmacro UN_DELETE "$INSTDIR\Tessary.exe"
  ${If} $Failed == ""
    Call un.RemoveKeytrap
    Pop $0
    ${If} $0 = 0
      StrCpy $Failed "$Failed$\n$INSTDIR\Keytrap.dll"
    ${EndIf}
    !insertmacro UN_DELETE "$INSTDIR\Tessary.html"
    !insertmacro UN_DELETE "$INSTDIR\ReadMe.txt"
    !insertmacro FOR_EACH_LICENCE UN_DELETE_LICENCE
    RMDir "$INSTDIR\Licences"
    ; Nothing left to start.
    Delete "$SMPROGRAMS\Tessary.lnk"
    DeleteRegValue HKCU "${RUN_KEY}" "Tessary"
  ${EndIf}
  ; The uninstaller stays while the entry that names it does (a file stayed: the removal is run
  ; again), and for the sign-in clean-up while a copy of Keytrap.dll set aside does. Run in
  ; place, it goes once it has ended (un.RemoveOwnFile); run from a copy, now.
  ${If} $Failed == ""
    Call un.AsideKeytraps
    Pop $1
    ${If} $1 = 0
    ${AndIf} $EXEDIR != $INSTDIR
      !insertmacro UN_DELETE "$INSTDIR\Uninstall.exe"
    ${EndIf}
  ${EndIf}
  ${If} $Failed != ""
    SetErrorLevel ${EXIT_FAILED}
    MessageBox MB_OK|MB_ICONEXCLAMATION "These files could not be removed:$\n$Failed$\n$\nClose the programs that use them and run the removal again." /SD IDOK
    ; A copy in the temporary folder goes all the same; the one in place stays with the entry.
    ${If} $EXEDIR != $INSTDIR
      Call un.RemoveOwnFile
    ${EndIf}
    ; Not "completed": the last page says that the removal did not finish.
    Abort "Some files could not be removed."
  ${EndIf}
  DeleteRegKey HKCU "${UNINST_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  ${If} $1 = 0
    RMDir "$INSTDIR"
    Call un.RemoveOwnFile
  ${ElseIf} $EXEDIR != $INSTDIR
    Call un.RemoveOwnFile
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CLEANUP" $R1
  ${IfNot} ${Errors}
    ; The sign-in clean-up: no questions, nothing of a running Tessary touched.
    Call un.RemoveAsideKeytraps
    Pop $0
    Call un.KeepSignInCleanup
    ; A removal that left a file keeps its entry, and the entry its uninstaller.
    ReadRegStr $1 HKCU "${UNINST_KEY}" "InstallLocation"
    ${If} $0 = 0
    ${AndIfNot} ${FileExists} "$INSTDIR\Tessary.exe"
    ${AndIf} $1 != $INSTDIR
      SetOutPath "$TEMP"
      Call un.RemoveOwnFile
      RMDir "$INSTDIR"
    ${EndIf}
    SetErrorLevel 0
    Quit
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/LEFTOVER" $R1
  ${IfNot} ${Errors}
    ; The uninstaller that ran in place has done the work and is ending: its file goes as soon
    ; as it is free (within a minute), then the folder if nothing else is left in it.
    StrCpy $0 0
    ${Do}
      Delete "$INSTDIR\Uninstall.exe"
      ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
        ${Break}
      ${EndIf}
      Sleep 250
      IntOp $0 $0 + 1
    ${LoopUntil} $0 >= 240
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"
    Call un.RemoveOwnFile
    SetErrorLevel 0
    Quit
  ${EndIf}
  Call un.CloseTessary
FunctionEnd
