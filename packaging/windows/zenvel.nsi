; Zenvel's installer for Windows: a per-user install without administrator
; rights into %LOCALAPPDATA%\Programs\Zenvel, a Start-menu shortcut and an
; entry in "Apps & features". Installing over an older version replaces it in
; place. Built by the cross build's package_windows target, which passes:
;   VERSION      the version shown to users, e.g. 0.1
;   VI_VERSION   the same as four numbers for the version resource, e.g. 0.1.0.0
;   APP_ID       the program's AppUserModelID (ZENVEL_APP_ID)
;   PROGRAM, ICON, LICENSE, THIRD_PARTY, LGPL, MINGW_NOTICES   paths of the files
;   OUTFILE      the setup program to write
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestSupportedOS Win10
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"

!define APP_NAME "Zenvel"
!define PUBLISHER "Osterlin"
!define EXE "zenvel.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OsterlinZenvel"
; The running program's hidden window, and the message that makes it quit
; (WM_APP + 6, tray_icon::MSG_QUIT).
!define TRAY_CLASS "OsterlinZenvelPCTray"
!define MSG_QUIT 0x8006
; How long the program gets to quit, in tenths of a second.
!define QUIT_WAIT 100

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The Zenvel developers"
VIAddVersionKey /LANG=0 "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(KEPT_NOTE)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ConfirmPageShow
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one used where Windows's own matches neither.
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "English"

; Shown above the uninstaller's folder: what stays behind, and how to remove
; the firewall rules, which needs the administrator rights this uninstaller
; does not have. The group names are the program's (zv_core/firewall).
LangString KEPT_NOTE ${LANG_TRADCHINESE} "將移除 Zenvel 程式。設定（$APPDATA\OsterlinZenvelPC）和分享資料夾連同其中的檔案都會保留。Zenvel 建立的防火牆規則不會移除，因為這需要系統管理員權限：請在「具有進階安全性的 Windows Defender 防火牆」的「輸入規則」中，刪除群組 OsterlinZenvel 和 OsterlinZenvelWan 的規則。"
LangString KEPT_NOTE ${LANG_ENGLISH} "Zenvel will be removed. Your settings ($APPDATA\OsterlinZenvelPC) and your share folders with their files are kept. Firewall rules made by Zenvel are not removed, as that needs administrator rights: delete the inbound rules of the groups OsterlinZenvel and OsterlinZenvelWan in Windows Defender Firewall with Advanced Security."
LangString STILL_RUNNING ${LANG_TRADCHINESE} "Zenvel 仍在執行，無法取代或移除它的檔案。請從通知區域圖示的選單選「結束」，然後按「重試」。"
LangString STILL_RUNNING ${LANG_ENGLISH} "Zenvel is still running, so its files cannot be replaced or removed. Choose 結束 (quit) in the menu of its notification-area icon, then Retry."

; The files in the install folder besides the uninstaller, as (source, name
; there): the installer writes this list and the uninstaller removes it.
!macro ProgramFiles action
  !insertmacro ${action} "${PROGRAM}" "${EXE}"
  !insertmacro ${action} "${LICENSE}" "LICENSE.txt"
  !insertmacro ${action} "${THIRD_PARTY}" "THIRD-PARTY.txt"
  !insertmacro ${action} "${LGPL}" "licenses\LGPL-2.1.txt"
  !insertmacro ${action} "${MINGW_NOTICES}" "licenses\mingw-w64.txt"
!macroend
!macro InstallFile source name
  File "/oname=${name}" "${source}"
!macroend
!macro RemoveFile source name
  Delete "$INSTDIR\${name}"
!macroend

; Asks a running copy of the program to quit and waits until its window is
; gone and its executable can be written, so an upgrade can replace it and
; the uninstaller remove it. Copies of other users run in sessions of their
; own, from folders of their own, and are not seen here.
!macro DefineCloseProgram un
Function ${un}CloseProgram
  retry:
  FindWindow $0 "${TRAY_CLASS}"
  ${If} $0 <> 0
    System::Call "user32::PostMessageW(p r0, i ${MSG_QUIT}, p 0, p 0)"
  ${EndIf}
  StrCpy $1 0
  ${Do}
    FindWindow $0 "${TRAY_CLASS}"
    ${If} $0 = 0
      Call ${un}ProgramFileFree
      Pop $2
      ${IfThen} $2 = 1 ${|} Return ${|}
    ${EndIf}
    ${IfThen} $1 >= ${QUIT_WAIT} ${|} ${ExitDo} ${|}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(STILL_RUNNING)" /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
FunctionEnd

; Pushes 1 when the executable is missing or can be opened for writing
; alone: a process still running from it holds it open.
Function ${un}ProgramFileFree
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    Push 1
    Return
  ${EndIf}
  ; Paths go into calls through registers: a quote in a user name would end
  ; a literal.
  StrCpy $4 "$INSTDIR\${EXE}"
  System::Call "kernel32::CreateFileW(w r4, i 0x40000000, i 0, p 0, i 3, i 0x80, p 0)p.r3"
  ${If} $3 P= -1
    Push 0
  ${Else}
    System::Call "kernel32::CloseHandle(p r3)"
    Push 1
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DefineCloseProgram ""
!insertmacro DefineCloseProgram "un."

; The Start-menu shortcut. Its working folder is the user's profile, never
; the install folder, so the program writes nothing there and the folder can
; be removed. The shortcut carries the program's AppUserModelID, by which
; Windows ties a running program that declares the same ID to its Start-menu
; entry (taskbar grouping, the source of its notifications). NSIS has no
; instruction for that, so it goes through the shortcut's IPropertyStore.
Function CreateProgramShortcut
  SetOutPath "$PROFILE"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}"
  StrCpy $9 "failed"
  StrCpy $7 "${SHORTCUT}"
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Load} $1 '(r7,${STGM_READWRITE}).r2'
      ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r3)'
      ${If} $2 = 0
      ${AndIf} $3 P<> 0
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r4'
        System::Call "shlwapi::SHStrDupW(w '${APP_ID}', *p.r6)i"
        System::Call "*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r6)p.r5"
        ${IPropertyStore::SetValue} $3 '($4,$5).r2'
        ${If} $2 = 0
          ${IPropertyStore::Commit} $3 '().r2'
        ${EndIf}
        ${If} $2 = 0
          ${IPersistFile::Save} $1 '(r7,1).r2'
          ${IfThen} $2 = 0 ${|} StrCpy $9 "set" ${|}
        ${EndIf}
        ; Frees the string too.
        System::Call "ole32::PropVariantClear(p r5)"
        System::Free $5
        System::Free $4
      ${EndIf}
      !insertmacro ComHlpr_SafeRelease $3
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
  DetailPrint "AppUserModelID ${APP_ID}: $9"
FunctionEnd

; Moves a control of the uninstaller's confirm page down by `down` pixels
; and makes it `taller` pixels taller.
!define Reshape "!insertmacro Reshape"
!macro Reshape control down taller
  StrCpy $R0 ${control}
  StrCpy $R1 ${down}
  StrCpy $R2 ${taller}
  Call un.Reshape
!macroend
Function un.Reshape
  System::Call "*(i, i, i, i)p.r9"
  System::Call "user32::GetWindowRect(p R0, p r9)"
  System::Call "user32::MapWindowPoints(p 0, p $mui.UnConfirmPage, p r9, i 2)"
  System::Call "*$9(i.r5, i.r6, i.r7, i.r8)"
  System::Free $9
  IntOp $7 $7 - $5
  IntOp $8 $8 - $6
  IntOp $8 $8 + $R2
  IntOp $6 $6 + $R1
  ; SWP_NOZORDER | SWP_NOACTIVATE
  System::Call "user32::SetWindowPos(p R0, p 0, i r5, i r6, i r7, i r8, i 0x14)"
FunctionEnd

; The note is longer than the few lines the confirm page has above the
; folder: the folder row moves down and the note takes the room.
!define NOTE_EXTRA_DU 40
Function un.ConfirmPageShow
  ; Dialog units to pixels at this window's font and DPI.
  System::Call "*(i 0, i 0, i 0, i ${NOTE_EXTRA_DU})p.r0"
  System::Call "user32::MapDialogRect(p $mui.UnConfirmPage, p r0)"
  System::Call "*$0(i, i, i, i.r1)"
  System::Free $0
  ${Reshape} $mui.UnConfirmPage.Text 0 $1
  ${Reshape} $mui.UnConfirmPage.DirectoryText $1 0
  ${Reshape} $mui.UnConfirmPage.Directory $1 0
FunctionEnd

Function StartProgram
  ExecShell "" "${SHORTCUT}"
FunctionEnd

Section "Zenvel"
  Call CloseProgram
  SetOutPath "$INSTDIR"
  CreateDirectory "$INSTDIR\licenses"
  !insertmacro ProgramFiles InstallFile
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  Call CreateProgramShortcut

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; Settings (%APPDATA%\OsterlinZenvelPC) and pool folders are the user's data
; and stay; only what the installer made goes.
Section "Uninstall"
  Call un.CloseProgram
  Delete "${SHORTCUT}"
  !insertmacro ProgramFiles RemoveFile
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR\licenses"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd
