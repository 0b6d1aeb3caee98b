; SPDX-License-Identifier: MIT
; The Windows installer: per user, no administrator rights, English or Italian from the
; system's language. makensis gets LUMETO_EXE, LUMETO_ICON, LUMETO_LICENSE, OUTFILE, VERSION
; (the version as shown, "1.503 beta") and VERSION4 (the same in four numbers) from the build.
; The program is 64-bit, and so is its setup.
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
; The files' times would make every build of the same sources another setup program; Windows
; gives the installed files the time of the installation instead.
SetDateSave off

!include "MUI2.nsh"

!define APP "Lumeto"
!define PUBLISHER "The Lumeto developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumeto"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Lumeto"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${LUMETO_ICON}"
!define MUI_UNICON "${LUMETO_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Lumeto.exe"

!insertmacro MUI_PAGE_WELCOME
; The MIT text itself, in the installer's language's own words around it; a silent install
; skips it, as every page.
!insertmacro MUI_PAGE_LICENSE "${LUMETO_LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
; The confirmation page says that the settings stay.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(SettingsStay)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the fallback; the system's language picks the other.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Italian"

LangString SettingsStay ${LANG_ENGLISH} "Your Lumeto settings stay in the registry. To remove them too, press Unistall in Lumeto before you uninstall it."
LangString SettingsStay ${LANG_ITALIAN} "Le impostazioni di Lumeto restano nel registro. Per rimuovere anche quelle, premere Disinstalla in Lumeto prima di disinstallarlo."

Section "Lumeto"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ; Over an earlier install the files are simply replaced.
    File "/oname=Lumeto.exe" "${LUMETO_EXE}"
    ; The console program, for scripts: run from a terminal in this folder, or with it on PATH.
    File "/oname=lumeto-cli.exe" "${LUMETO_CLI_EXE}"
    File "/oname=THIRD-PARTY.txt" "${LUMETO_THIRD_PARTY}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Lumeto.lnk" "$INSTDIR\Lumeto.exe" "" "$INSTDIR\Lumeto.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumeto.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as the list of installed programs shows it.
    SectionGetSize 0 $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\Lumeto.exe"
    Delete "$INSTDIR\lumeto-cli.exe"
    Delete "$INSTDIR\THIRD-PARTY.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Lumeto.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The settings under software\Pardovi\Lumeto stay: the program's own button removes them.
    DetailPrint "$(SettingsStay)"
SectionEnd
