; The Windows installer of Parvolin: a per-machine install of the programs, the runtime library, the dictionary
; and the manual into "Program Files\Parvolin", with Start menu entries for all users and an entry among the
; installed programs. The dictionary comes as its sources, unchanged (the UN/EDIFACT directory's licence allows
; passing on the original files, not a converted directory): the installer converts them into edid.db with the
; BuildDictionary.exe it installs, and the uninstaller removes that file with the others. The per-user folder (%APPDATA%\ParvolinGui, the user's maps and settings) is the programs'
; own: neither the installer nor the uninstaller ever touches it.
;
; Built by packaging/windows/build-installer.sh, which stages the program files and lists them for this script:
;
;   makensis -DVERSION=0.1 -DSOURCE=<staged folder> -DFILE_LIST=<list.nsh> -DOUTFILE=<setup.exe> Parvolin.nsi
;
;   VERSION    the version shown among the installed programs (one to four numbers, e.g. 0.1)
;   SOURCE     the folder with the files to install, which FILE_LIST names as ${SOURCE}/NAME
;   FILE_LIST  an include file with two macros: PARVOLIN_INSTALL_FILES (one File line per file of SOURCE) and
;              PARVOLIN_DELETE_FILES (one Delete line per file under $INSTDIR), so that the uninstaller removes
;              exactly what this version installed
;   OUTFILE    the installer to write
;   WIZARD_BITMAP  (optional) the 164 x 314 picture of the welcome and finish pages, a version 3 BMP
;
; Command line of the installer (besides NSIS's own /S for a silent run and /D=FOLDER for the folder, which must
; come last):
;   /PATH      select the component that adds the program folder to the system PATH
;   /NOPATH    leave it out
; Without either, the component is chosen as in the installed version being upgraded, and left out on a first
; install. The uninstaller (Uninstall.exe, /S for a silent run) removes the PATH entry only if the installer
; added it.
;
; Installing over an installed version runs that version's uninstaller silently first, so that no file of the
; old version stays behind, and then installs as on a first install: one entry among the installed programs.

Unicode true
; A 64-bit installer for 64-bit programs: it sees the 64-bit Program Files folder and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!macro REQUIRE_DEFINE NAME
    !ifndef ${NAME}
        !error "${NAME} is not defined: see the head of this script"
    !endif
!macroend
!insertmacro REQUIRE_DEFINE VERSION
!insertmacro REQUIRE_DEFINE SOURCE
!insertmacro REQUIRE_DEFINE FILE_LIST
!insertmacro REQUIRE_DEFINE OUTFILE

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "Sections.nsh"
!include "${FILE_LIST}"

!define PRODUCT "Parvolin"
!define PUBLISHER "The Parvolin developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The uninstall entry's value that records the PATH entry the installer added (absent when it added none).
!define PATH_ENTRY_VALUE "ParvolinPathEntry"

; The version resource needs four numbers: the missing ones of VERSION are zeros.
!searchparse /noerrors "${VERSION}" "" VERSION_1 "." VERSION_2 "." VERSION_3 "." VERSION_4
!ifndef VERSION_2
    !define VERSION_2 0
!endif
!ifndef VERSION_3
    !define VERSION_3 0
!endif
!ifndef VERSION_4
    !define VERSION_4 0
!endif
!define FILE_VERSION "${VERSION_1}.${VERSION_2}.${VERSION_3}.${VERSION_4}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

; --- Pages

!define MUI_ICON "${__FILEDIR__}/../../desktop/ParvolinGui.ico"
!define MUI_UNICON "${__FILEDIR__}/../../desktop/ParvolinGui.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!ifdef WIZARD_BITMAP
    ; Kept in proportion: where the dialog's font makes the picture's place wider, white fills the rest, the
    ; colour of the picture's right edge.
    !define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
    !define MUI_WELCOMEFINISHPAGE_BITMAP_STRETCH AspectFitHeight
!endif

!define WELCOME_WHAT "${PRODUCT} translates EDI interchanges (ANSI X12 and UN/EDIFACT) into CSV and XML tables."
!define WELCOME_KEPT "Your translation maps and settings are kept when you upgrade or uninstall ${PRODUCT}."
!define PARAGRAPH "$\r$\n$\r$\n"
!define WELCOME_INTRO "This will install ${PRODUCT} ${VERSION} on your computer."
!define MUI_WELCOMEPAGE_TEXT "${WELCOME_INTRO}${PARAGRAPH}${WELCOME_WHAT}${PARAGRAPH}${WELCOME_KEPT}${PARAGRAPH}$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\ParvolinGui.exe"
!define MUI_FINISHPAGE_RUN_TEXT "&Run ${PRODUCT}"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Parvolin.pdf"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the &manual"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- The PATH: a list of folders separated by ";", read and written as the unexpanded registry string.

; Calls PathWithout: $R0 the list, $R1 a folder; gives in $R2 the list without every entry that names the folder
; (compared without case and without a trailing "\"), all other entries and separators unchanged, and in $R3 the
; number of entries left out.
!macro PATH_WITHOUT_FUNCTION PREFIX
Function ${PREFIX}PathWithout
    Push $R4 ; the entry being read
    Push $R5 ; the position in the list
    Push $R6 ; the character at that position
    Push $R7 ; the entry without a trailing "\"
    Push $R8 ; whether an entry was kept already
    StrCpy $R2 ""
    StrCpy $R3 0
    StrCpy $R4 ""
    StrCpy $R5 0
    StrCpy $R8 0
    ${Do}
        StrCpy $R6 $R0 1 $R5
        ${If} $R6 == ";"
        ${OrIf} $R6 == ""
            StrCpy $R7 $R4
            ${If} $R7 != ""
                StrCpy $R7 $R4 1 -1
                ${If} $R7 == "\"
                    StrCpy $R7 $R4 -1
                ${Else}
                    StrCpy $R7 $R4
                ${EndIf}
            ${EndIf}
            ${If} $R7 != ""
            ${AndIf} $R7 == $R1
                IntOp $R3 $R3 + 1
            ${ElseIf} $R8 == 0
                StrCpy $R2 $R4
                StrCpy $R8 1
            ${Else}
                StrCpy $R2 "$R2;$R4"
            ${EndIf}
            ${IfThen} $R6 == "" ${|} ${ExitDo} ${|}
            StrCpy $R4 ""
        ${Else}
            StrCpy $R4 "$R4$R6"
        ${EndIf}
        IntOp $R5 $R5 + 1
    ${Loop}
    Pop $R8
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT_FUNCTION ""
!insertmacro PATH_WITHOUT_FUNCTION "un."

; Tells the running programs (Explorer first) that the environment changed.
!macro BROADCAST_ENVIRONMENT
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; --- Install

Var PreviousFolder ; the folder of the installed version, empty on a first install
Var PreviousPathEntry ; the PATH entry that the installed version added, empty if none

Section "${PRODUCT}" SectionProgram
    SectionIn RO

    ; An installed version goes first, with its own uninstaller, which knows its files. It runs in place (_?=) so
    ; that the installer can wait for it; it leaves itself behind, and the folder if that is then empty.
    ${If} $PreviousFolder != ""
    ${AndIf} ${FileExists} "$PreviousFolder\Uninstall.exe"
        DetailPrint "Removing the installed version from $PreviousFolder"
        ClearErrors
        ExecWait '"$PreviousFolder\Uninstall.exe" /S _?=$PreviousFolder' $0
        ${If} ${Errors}
        ${OrIf} $0 != 0
            DetailPrint "The installed version's uninstaller failed ($0); its files are overwritten instead"
        ${EndIf}
        Delete "$PreviousFolder\Uninstall.exe"
        RMDir "$PreviousFolder"
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetOverwrite on
    !insertmacro PARVOLIN_INSTALL_FILES
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SetShellVarContext all
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\ParvolinGui.exe" "" \
        "$INSTDIR\ParvolinGui.exe" 0 SW_SHOWNORMAL "" "Translate EDI interchanges into tables"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Manual.lnk" "$INSTDIR\Parvolin.pdf"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ParvolinGui.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; The dictionary database, converted from the sources just installed. Without it the programs cannot name
    ; columns as the desktop program shows them, so a failed conversion fails the install (its entry among the
    ; installed programs is there already, to take the files away again).
    DetailPrint "Converting the EDI dictionary into $INSTDIR\edid.db"
    nsExec::ExecToLog '"$INSTDIR\BuildDictionary.exe" --sources "$INSTDIR\dictionary" "$INSTDIR\edid.db"'
    Pop $0
    ${If} $0 != 0
        DetailPrint "The EDI dictionary could not be converted ($0)"
        MessageBox MB_ICONSTOP "The EDI dictionary could not be converted ($0). Run the installer again." /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Add to the system PATH" SectionPath
    ; The entry is added only when the PATH does not name the folder yet, and recorded so that the uninstaller
    ; removes that entry and no other. A PATH that cannot be read whole (NSIS strings hold 1023 characters) is
    ; left as it is.
    ClearErrors
    ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
        DetailPrint "The system PATH could not be read (missing, or too long); it is left unchanged"
        Return
    ${EndIf}
    StrCpy $R1 "$INSTDIR"
    Call PathWithout
    ${If} $R3 != 0
        DetailPrint "The system PATH names $INSTDIR already"
        Return
    ${EndIf}
    StrLen $1 "$R0;$INSTDIR"
    ${If} $1 >= ${NSIS_MAX_STRLEN}
        DetailPrint "The system PATH would become too long; it is left unchanged"
        Return
    ${EndIf}
    StrCpy $1 $R0 1 -1
    ${If} $R0 == ""
    ${OrIf} $1 == ";"
        StrCpy $R0 "$R0$INSTDIR"
    ${Else}
        StrCpy $R0 "$R0;$INSTDIR"
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $R0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${PATH_ENTRY_VALUE}" "$INSTDIR"
    DetailPrint "Added $INSTDIR to the system PATH"
    !insertmacro BROADCAST_ENVIRONMENT
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} \
        "The desktop program, the batch runner, the runtime library for .NET, the EDI dictionary and the manual."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} \
        "Lets a command prompt start ParvolinBatch without its folder. Removed again by the uninstaller."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs a 64-bit version of Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64

    ReadRegStr $PreviousFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $PreviousPathEntry HKLM "${UNINSTALL_KEY}" "${PATH_ENTRY_VALUE}"
    ${If} $PreviousPathEntry != ""
        !insertmacro SelectSection ${SectionPath}
    ${EndIf}

    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SectionPath}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/NOPATH" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SectionPath}
    ${EndIf}
FunctionEnd

; --- Uninstall

Section "Uninstall"
    !insertmacro PARVOLIN_DELETE_FILES
    ; The dictionary that the installer converted, and what a conversion cut short may have left.
    Delete "$INSTDIR\edid.db"
    Delete "$INSTDIR\.edid.db.*"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} Manual.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    ; The PATH entry that the installer added, and no other.
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "${PATH_ENTRY_VALUE}"
    ${If} $R1 != ""
        ClearErrors
        ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
        ${IfNot} ${Errors}
            Call un.PathWithout
            ${If} $R3 != 0
                WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $R2
                DetailPrint "Removed $R1 from the system PATH"
                !insertmacro BROADCAST_ENVIRONMENT
            ${EndIf}
        ${Else}
            DetailPrint "The system PATH could not be read; remove $R1 from it by hand"
        ${EndIf}
    ${EndIf}

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd
