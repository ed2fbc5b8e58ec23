; The test installer of the MibbinSkin plug-in: every page calls the plug-in's
; "Page", the welcome page's leave function calls "Running" twice (answered by
; the test driver), and the section calls "RetireRuntime" on three folders.
; The answers go to results.txt beside the installer. Built by
; scripts/test-installer with: makensis -DPLUGIN_DIR=... -DOUT_FILE=... this file
Unicode true
ManifestDPIAware true
RequestExecutionLevel user
XPStyle on
SetCompressor /SOLID lzma

!include LogicLib.nsh

!ifndef PLUGIN_DIR
  !error "PLUGIN_DIR (the folder of MibbinSkin.dll) is required"
!endif
!ifndef OUT_FILE
  !define OUT_FILE "plinkard-test-installer.exe"
!endif
!define VERSION "1.0.1"

!addplugindir /x86-unicode "${PLUGIN_DIR}"

Name "Plinkard"
Caption "Plinkard Setup"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\PlinkardTest"
BrandingText "Plinkard"
LicenseData "licence.txt"
ShowInstDetails show

Var Results

!macro SkinPage ID DETAIL
  FindWindow $0 "#32770" "" $HWNDPARENT
  Push "${DETAIL}"
  Push "${VERSION}"
  Push "${ID}"
  Push $0
  MibbinSkin::Page
!macroend

!macro Record LINE
  FileOpen $Results "$EXEDIR\results.txt" a
  FileSeek $Results 0 END
  FileWrite $Results "${LINE}$\r$\n"
  FileClose $Results
!macroend

PageEx license
  LicenseText "" "&Next >"
  PageCallbacks "" WelcomeShow WelcomeLeave
PageExEnd

PageEx license
  PageCallbacks "" TermsShow ""
PageExEnd

PageEx directory
  PageCallbacks "" FolderShow ""
PageExEnd

PageEx instfiles
  PageCallbacks "" InstallShow ""
PageExEnd

PageEx license
  LicenseText "" "&Finish"
  LicenseForceSelection checkbox "Open Plinkard"
  PageCallbacks "" ThanksShow ""
PageExEnd

Function .onInit
  Delete "$EXEDIR\results.txt"
  !insertmacro Record "started"
FunctionEnd

Function WelcomeShow
  !insertmacro SkinPage "welcome" ""
  !insertmacro Record "page=welcome"
FunctionEnd

Function WelcomeLeave
  ; The installer's script decides when the program counts as running; here
  ; it always does, and the driver answers "Try again" and then "Cancel".
  Push "install"
  MibbinSkin::Running
  Pop $1
  !insertmacro Record "running-first=$1"
  Push "install"
  MibbinSkin::Running
  Pop $1
  !insertmacro Record "running-second=$1"
FunctionEnd

Function TermsShow
  !insertmacro SkinPage "terms" ""
  !insertmacro Record "page=terms"
FunctionEnd

Function FolderShow
  !insertmacro SkinPage "folder" ""
  !insertmacro Record "page=folder"
FunctionEnd

Function InstallShow
  !insertmacro SkinPage "install" "$INSTDIR\backend\service.py"
  !insertmacro Record "page=install"
FunctionEnd

Function ThanksShow
  !insertmacro SkinPage "thanks" ""
  !insertmacro Record "page=thanks"
FunctionEnd

!macro Step N
  DetailPrint "Extract: $INSTDIR\backend\part${N}.bin"
  Sleep 100
!macroend

Section "Plinkard"
  SetOutPath "$INSTDIR"
  RMDir /r "$INSTDIR\old"

  ; No "backend" folder: nothing to retire.
  Push "$INSTDIR"
  MibbinSkin::RetireRuntime
  Pop $1
  !insertmacro Record "retire-empty=$1"

  ; A listed file of the older runtime: the shipped table has no digests for
  ; it, so the answer is "blocked" and the file stays.
  CreateDirectory "$INSTDIR\old\backend\_internal"
  FileOpen $2 "$INSTDIR\old\backend\_internal\_ssl.pyd" w
  FileWrite $2 "older runtime"
  FileClose $2
  Push "$INSTDIR\old"
  MibbinSkin::RetireRuntime
  Pop $1
  !insertmacro Record "retire-present=$1"
  ${If} ${FileExists} "$INSTDIR\old\backend\_internal\_ssl.pyd"
    !insertmacro Record "retire-present-kept=yes"
  ${Else}
    !insertmacro Record "retire-present-kept=no"
  ${EndIf}

  ; A folder that is not an absolute drive path.
  Push "C:"
  MibbinSkin::RetireRuntime
  Pop $1
  !insertmacro Record "retire-drive=$1"

  !insertmacro Step 1
  !insertmacro Step 2
  !insertmacro Step 3
  !insertmacro Step 4
  !insertmacro Step 5
  !insertmacro Step 6
  !insertmacro Step 7
  !insertmacro Step 8
  !insertmacro Step 9
  !insertmacro Step 10
  !insertmacro Step 11
  !insertmacro Step 12
  !insertmacro Step 13
  !insertmacro Step 14
  !insertmacro Step 15
  !insertmacro Step 16
  !insertmacro Step 17
  !insertmacro Step 18
  !insertmacro Step 19
  !insertmacro Step 20
  !insertmacro Step 21
  !insertmacro Step 22
  !insertmacro Step 23
  !insertmacro Step 24
  !insertmacro Step 25
  !insertmacro Step 26
  !insertmacro Step 27
  !insertmacro Step 28
  !insertmacro Step 29
  !insertmacro Step 30
  !insertmacro Step 31
  !insertmacro Step 32
  !insertmacro Step 33
  !insertmacro Step 34
  !insertmacro Step 35
  !insertmacro Step 36
  !insertmacro Step 37
  !insertmacro Step 38
  !insertmacro Step 39
  !insertmacro Step 40
  !insertmacro Step 41
  !insertmacro Step 42
  !insertmacro Step 43
  !insertmacro Step 44
  !insertmacro Step 45
  !insertmacro Step 46
  !insertmacro Step 47
  !insertmacro Step 48
  !insertmacro Step 49
  !insertmacro Step 50
  !insertmacro Step 51
  !insertmacro Step 52
  !insertmacro Step 53
  !insertmacro Step 54
  !insertmacro Step 55
  !insertmacro Step 56
  !insertmacro Step 57
  !insertmacro Step 58
  !insertmacro Step 59
  !insertmacro Step 60
  FileOpen $2 "$INSTDIR\installed.txt" w
  FileWrite $2 "${VERSION}"
  FileClose $2
  !insertmacro Record "section-done"
SectionEnd

Function .onGUIEnd
  !insertmacro Record "ended"
FunctionEnd
