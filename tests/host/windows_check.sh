#!/usr/bin/env bash
# Checks the cross-built Windows check program.
#   windows_check.sh resources <program.exe> <windres>: its version block, manifest and icon, read back.
#   windows_check.sh run <program.exe>: runs it under wine with the theme value 0, 1 and deleted; exits 77
#   (skipped) where wine is not installed.
set -uo pipefail

mode=$1
program=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect <text> <fixed string>...: each string must occur in the text.
expect() {
    local text=$1
    shift
    for wanted in "$@"; do
        grep -qF -- "$wanted" <<<"$text" || fail "missing: $wanted"
    done
}

if [ ! -f "$program" ]; then
    echo "FAIL: $program is missing; scripts/test cross-builds it (cmake -S src/host/windows/check -B build/mingw)"
    exit 1
fi

case "$mode" in
resources)
    windres=$3
    rc=$("$windres" -i "$program" -O rc 2>&1) || { echo "FAIL: $windres cannot read $program: $rc"; exit 1; }
    # Company and product name the users' data folder: these values must not drift.
    expect "$rc" \
        'FILEVERSION 1, 6, 1, 57' \
        'PRODUCTVERSION 1, 6, 1, 57' \
        'BLOCK "040904e4"' \
        'VALUE "CompanyName", "com.orvane"' \
        'VALUE "FileDescription", "kelvu_client"' \
        'VALUE "FileVersion", "1.6.1+57"' \
        'VALUE "InternalName", "kelvu_client"' \
        'VALUE "LegalCopyright", "' \
        'VALUE "OriginalFilename", "kelvu_client.exe"' \
        'VALUE "ProductName", "kelvu_client"' \
        'VALUE "ProductVersion", "1.6.1+57"' \
        'VALUE "Translation", 0x409, 1252' \
        '1 24 /* RT_MANIFEST */' \
        'requestedExecutionLevel level=""asInvoker"" uiAccess=""false""' \
        '>PerMonitorV2</dpiAwareness>' \
        'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""' \
        '101 14 /* RT_GROUP_ICON */' \
        'Has 1 elements.'
    # The one group entry: 256 x 256 (stored as 0 x 0), 32 bits per pixel, image 1; image 1 is a PNG.
    grep -qE '"\\000\\000\\000\\000", 1, 32, 0x[0-9a-f]+L, 1' <<<"$rc" || fail "icon 101 is not one 256 x 256 32-bit image"
    grep -A2 -F '1 3 /* RT_ICON */' <<<"$rc" | grep -qE '^\s*0x474e5089L' || fail "icon image 1 is not a PNG"
    ;;
run)
    wine=$(command -v wine64 || command -v wine || true)
    if [ -z "$wine" ]; then
        echo "wine64 is not installed: the check program was built and its resources read, but it did not run"
        exit 77
    fi
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
    check() {
        local theme=$1 output status
        output=$("$wine" "$program" "两 个" "" "--plain" 2>&1 | tr -d '\r')
        status=$?
        echo "$output"
        [ "$status" -eq 0 ] || fail "the check program exited with $status"
        expect "$output" "theme=$theme" "support_folder=com.orvane/kelvu_client"
        local arguments
        arguments=$(grep '^argument=' <<<"$output")
        [ "$arguments" = $'argument=两 个\nargument=\nargument=--plain' ] || fail "arguments: $arguments"
    }
    "$wine" reg add "$key" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1 || fail "reg add 0"
    check dark
    "$wine" reg add "$key" /v AppsUseLightTheme /t REG_DWORD /d 1 /f >/dev/null 2>&1 || fail "reg add 1"
    check light
    "$wine" reg delete "$key" /v AppsUseLightTheme /f >/dev/null 2>&1 || fail "reg delete"
    check absent
    ;;
*)
    echo "usage: $0 resources <program.exe> <windres> | run <program.exe>"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] && echo "PASS" || exit 1
