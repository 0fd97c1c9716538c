#!/usr/bin/env bash
# Writes the seeds of the profile_list and profile_record targets: small
# records of every layout, field by field; and the step scripts of the
# profile_manager target.
#   fuzz/profile/make_profile_seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
list=$root/fuzz/corpus/profile_list
record=$root/fuzz/corpus/profile_record
mkdir -p "$list" "$record"

u32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
byte() { printf "$(printf '\\x%02x' "$1")"; }
# A wide string of ASCII letters.
wide() { u32 ${#1}; local i; for ((i = 0; i < ${#1}; i++)); do printf '%s' "${1:i:1}"; byte 0; done; }
narrow() { u32 ${#1}; printf '%s' "$1"; }
# One stored block: id, version, then the payload of stdin with its size.
block() { local payload; payload=$(mktemp); cat >"$payload"; u32 "$1"; u32 "$2"; u32 "$(stat -c %s "$payload")"; cat "$payload"; rm -f "$payload"; }
options() { printf '\x33\x33\x33\x3f'; printf '\x00\x00\x80\x3e'; byte 1; byte 0; byte 1; byte 0; }
blocks() {
    u32 3
    { u32 1; narrow gold; u32 1; narrow coins; u32 12; u32 1; narrow gold; } | block 1 1
    { u32 4; u32 1; u32 0; u32 2; u32 3; } | block 2 1
    { byte 0; byte 1; u32 1; narrow 6611198; u32 0; u32 0; } | block 8 1
}
global_record() { u32 106; u32 0; blocks; }

{ byte 0; printf PRFL; u32 106; u32 10; u32 0; byte 1; global_record; u32 2; wide Anna; wide Bob; wide Bob; } >"$list/with_global.bin"
{ byte 0; printf PRFL; u32 100; u32 10; u32 0; byte 0; u32 1; wide Bob; wide ""; } >"$list/version_100.bin"
{ byte 1; printf PRFL; u32 10; u32 2; wide Bob; wide Zoe; wide Zoe; } >"$list/old_layout.bin"
# "saveslots.data": the target reads every input as a slot list too.
{ byte 0; printf PRFL; u32 106; u32 10; u32 2; wide "Slot one"; wide Beach; } >"$list/slot_list.bin"
# The same list as a checksummed block is made by the target from its
# record bytes; this seed starts with a block's header over a short payload.
{ byte 0; u32 4; u32 $(((4 * 65536) + 1)); printf '\x00\x00\x00\x00'; } >"$list/empty_block.bin"

# Every list seed once more behind its checksum (the layout byte's second
# bit marks the form the target's mutator keeps whole).
for seed in with_global version_100 old_layout slot_list; do
    python3 - "$list/$seed.bin" "$list/wrapped_$seed.bin" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
record = data[1:]
open(sys.argv[2], 'wb').write(bytes([data[0] | 2]) + struct.pack('<II', len(record), zlib.adler32(record)) + record)
PY
done

{ u32 106; u32 0; options; u32 0; narrow castle; } >"$record/player_106.bin"
{ u32 100; u32 0; printf '\x33\x33\x33\x3f\x00\x00\x80\x3e'; byte 1; narrow old; } >"$record/player_100.bin"
{ u32 102; u32 0; printf '\x33\x33\x33\x3f\x00\x00\x80\x3e'; byte 1; byte 0; byte 1; u32 1; u32 2; u32 16; u32 1; u32 0; u32 2; u32 3; narrow mid; } >"$record/player_102.bin"
{ global_record; } >"$record/global_106.bin"

# profile_manager: one byte a step (create 0, rename 1, delete 2, select 3,
# progress 4, save 5, save list 6, restart 7, nothing 8, damage 9),
# then its arguments; a name is its length and one byte a letter (0 a, 1 b,
# 2 A, 3 B, ...).
manager=$root/fuzz/corpus/profile_manager
mkdir -p "$manager"
seed() { printf "$(printf '\\x%02x' "${@:2}")" >"$manager/$1.bin"; }
seed play_and_restart 0 3 2 1 0  4 5 104 101 108 108 111  5  0 3 3 0 1  4 2 104 105  3 0 1  7  1 1 3 2 0 1  2 0  6  7
seed damaged_list 0 3 2 1 0  5  9 0 0 6 80 82 70 76 0 1
seed damaged_player 0 3 2 1 0  4 2 104 105  5  9 3 0 4 1 2 3 4
seed full_list 0 1 0  0 1 1  0 1 2  0 1 3  0 1 4  0 1 5  7  0 2 0 0  2 0  7
