#!/usr/bin/env bash
# windows_install.sh -- the installer under Wine: a silent install for the user puts the zip's
# files, byte for byte, in %LOCALAPPDATA%\Programs\Koralimbus with an uninstaller, a Start-menu
# and a desktop shortcut to the windowed program, and the entry in the list of installed programs;
# the installed program plays a golden game to the same trace from any folder; a silent uninstall
# leaves none of it and keeps the player's settings, unless /REMOVESETTINGS; /NODESKTOP leaves the
# desktop alone; /ALLUSERS installs into Program Files with the machine's entry.
# Usage: bash windows_install.sh <path-to-koralimbus> <source-dir>
set -u
. "$(dirname "$0")/windows/wine.sh"
# A prefix of its own: what is installed in it is seen by no other check.
windows_setup "$1" "$2" wine-install
export LC_ALL=C.UTF-8

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Koralimbus'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Koralimbus'
# unix WINDOWS-PATH: the file's name on this side.
unix() { wine winepath -u "$1" 2> /dev/null | tr -d '\r'; }
# env_of NAME: a variable of the Windows environment, as programs see it.
env_of() { wine cmd /c echo "%$1%" 2> /dev/null | tr -d '\r'; }
# installer ARGS...: a Windows program that may leave helpers behind (an uninstaller runs a copy
# of itself from the temporary folder): done once every process of the prefix has ended.
installer() { wine "$@"; local rc=$?; /usr/lib/wine/wineserver64 -w; return $rc; }

appdata=$(unix "$(env_of APPDATA)")
instdir=$(unix "$(env_of LOCALAPPDATA)\\Programs\\Koralimbus")
startmenu=$(unix "$(env_of APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")/"Koralimbus 2.lnk"
desktop_dir=$(unix "$(env_of USERPROFILE)\\Desktop")
# The prefix's desktop is a link to the home it was made with, long gone: a folder of its own.
[ -L "$desktop_dir" ] && rm -f "$desktop_dir"
mkdir -p "$desktop_dir"
desktop="$desktop_dir/Koralimbus 2.lnk"
[ -n "$appdata" ] && [ -n "$instdir" ] || fail "Wine names no AppData folders"
# What a run stopped half-way left.
rm -rf "$instdir" "$appdata/koralimbus" "$startmenu" "$desktop"
wine reg delete "$key" /f > /dev/null 2>&1

# lnk_target FILE: the local path a shortcut points at (its LinkInfo's local base path).
lnk_target() {
  python3 - "$1" << 'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
flags = struct.unpack_from('<I', data, 0x14)[0]
pos = 0x4c
if flags & 1:  # HasLinkTargetIDList
    pos += 2 + struct.unpack_from('<H', data, pos)[0]
if not flags & 2:  # HasLinkInfo
    sys.exit('no link info')
header = struct.unpack_from('<I', data, pos + 4)[0]
if header >= 0x24:  # the Unicode local base path
    off = struct.unpack_from('<I', data, pos + 0x1c)[0]
    end = data.index(b'\0\0', pos + off)
    end += (end - pos - off) % 2
    print(data[pos + off:end].decode('utf-16-le'))
else:
    off = struct.unpack_from('<I', data, pos + 0x10)[0]
    print(data[pos + off:data.index(b'\0', pos + off)].decode('latin-1'))
EOF
}
# same_files DIR: DIR holds the zip's files, byte for byte.
same_files() {
  local f
  while read -r f; do
    cmp -s "win/$f" "$1/$f" || fail "$2: $1/$f is not the zip's"
  done < <(cd win && find . -type f)
}
# gone: nothing installed is left.
gone() {
  [ ! -e "$instdir" ] || fail "$1: left in $instdir: $(cd "$instdir" && find . | head)"
  [ ! -e "$startmenu" ] || fail "$1: the Start-menu shortcut is left"
  [ ! -e "$desktop" ] || fail "$1: the desktop shortcut is left"
  ! wine reg query "$key" > /dev/null 2>&1 || fail "$1: the list of programs still has it"
}

# --- for the user, silently ----------------------------------------------------------------------
installer "$setup" /S || fail "the silent install ended $?"
[ -f "$instdir/uninstall.exe" ] || fail "no uninstaller in $instdir"
same_files "$instdir" "install"
[ "$(cd "$instdir" && find . -type f | wc -l)" -eq "$(($(cd win && find . -type f | wc -l) + 1))" ] ||
  fail "install: files beside the zip's and the uninstaller: $(cd "$instdir" && find . -type f)"
entry=$(wine reg query "$key" 2> /dev/null | tr -d '\r')
for want in "DisplayName    REG_SZ    Koralimbus 2" "DisplayVersion    REG_SZ    $version" \
            "Publisher    REG_SZ    the Koralimbus developers" "UninstallString    REG_SZ    \"" "EstimatedSize    REG_DWORD    0x"; do
  grep -qF "$want" <<< "$entry" || fail "the list of programs lacks $want: $entry"
done
size=$(sed -n 's/.*EstimatedSize    REG_DWORD    //p' <<< "$entry")
[ $((size)) -ge $(($(du -sk "$instdir" | cut -f1) / 2)) ] || fail "the size listed, $((size)) KiB, is not the folder's"

# The shortcuts start the windowed program, from its folder.
for lnk in "$startmenu" "$desktop"; do
  [ -f "$lnk" ] || fail "no shortcut $lnk"
  target=$(lnk_target "$lnk") || fail "cannot read $lnk"
  [ "$(unix "$target")" = "$instdir/koralimbus.exe" ] || fail "$lnk points at $target"
done
objdump -p "$instdir/koralimbus.exe" | grep -q 'Subsystem.*(Windows GUI)' ||
  fail "the shortcut's program is no windowed program: $(objdump -p "$instdir/koralimbus.exe" | grep Subsystem)"

# The installed program, from another folder, finds its drivers and plays the golden game.
golden=$(ls "$source"/tests/golden/*.txt | head -n1)
mkdir elsewhere
(cd elsewhere && wine "$instdir/koralimbus.exe" --headless --replay "$golden" --trace game.jsonl > out.txt 2> err.txt < /dev/null)
rc=$?
want=$(sed -n 's/^# expect exit \([0-9]*\).*/\1/p' "$golden")
[ "$rc" = "$want" ] || fail "the installed program: exit $rc, want $want ($(cat elsewhere/err.txt))"
cmp -s elsewhere/game.jsonl "${golden%.txt}.jsonl" || fail "the installed program's trace differs from $(basename "${golden%.txt}").jsonl"

# --- uninstalled silently: every file goes, the settings stay ------------------------------------
mkdir -p "$appdata/koralimbus"
printf '[window]\nfullscreen = false\n' > "$appdata/koralimbus/settings.ini"
installer "$instdir/uninstall.exe" /S || fail "the silent uninstall ended $?"
gone "uninstall"
[ -f "$appdata/koralimbus/settings.ini" ] || fail "a silent uninstall removed the player's settings"

# --- /NODESKTOP, then an uninstall with /REMOVESETTINGS ------------------------------------------
installer "$setup" /S /NODESKTOP || fail "the install with /NODESKTOP ended $?"
[ -f "$startmenu" ] || fail "/NODESKTOP: no Start-menu shortcut"
[ ! -e "$desktop" ] || fail "/NODESKTOP: a desktop shortcut"
installer "$instdir/uninstall.exe" /S /REMOVESETTINGS || fail "the uninstall with /REMOVESETTINGS ended $?"
gone "uninstall with /REMOVESETTINGS"
[ ! -e "$appdata/koralimbus" ] || fail "/REMOVESETTINGS left the settings"

# --- for all users (Wine's user is an administrator) ---------------------------------------------
programs=$(unix "$(env_of ProgramFiles)\\Koralimbus")
common=$(unix "$(env_of ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")/"Koralimbus 2.lnk"
rm -rf "$programs" "$common"
wine reg delete "$machine_key" /f > /dev/null 2>&1
installer "$setup" /S /ALLUSERS /NODESKTOP || fail "the install for all users ended $?"
same_files "$programs" "install for all users"
[ -f "$common" ] || fail "all users: no shortcut in the machine's Start menu"
wine reg query "$machine_key" 2> /dev/null | grep -qF "DisplayVersion    REG_SZ    $version" ||
  fail "all users: the machine's list of programs lacks it"
[ ! -e "$instdir" ] || fail "all users: installed for the user too"
installer "$programs/uninstall.exe" /S || fail "the uninstall for all users ended $?"
[ ! -e "$programs" ] && [ ! -e "$common" ] || fail "all users: the uninstall left files"
! wine reg query "$machine_key" > /dev/null 2>&1 || fail "all users: the machine's list of programs still has it"

echo "ok"
