#!/usr/bin/env python3
"""Writes the seeds of shell_functions into fuzz/corpus/shell_functions.

An input is a list of calls (fuzz/ScriptCalls.h): a byte naming the
function by its place in the sorted list of engine functions, a byte whose
remainder by 9 is the argument count, then each argument as a kind byte
(remainder by 12) and its bytes. Function numbers wrap, so the seeds stay
valid when the list grows or shrinks. Each function gets three seeds: every
name the content knows with a callback, numbers as the delivery pages and
setupColor take them, and functions and tables where names are wanted."""
import pathlib
import struct

FUNCTIONS = 18  # at least the engine functions the target sees (apply_bonus ... worker_config)
NAMES = 18      # the target's names: talk, letter, ... no_such
DONE, FAIL, AGAIN = 11, 12, 13
# show_game and show_ispy as the target lists them now; the scenes of the
# talk, the letter, the card game (for show_ispy), the hidden-object picture
# (for show_game) and a missing one hold nothing those rounds could play.
SHOW_GAME, SHOW_ISPY = 12, 13
TALK, LETTER, SEARCH, CARDS, NO_SUCH = 0, 1, 2, 3, 17


def name(i):
    return bytes([11, i])


def integer(v):
    return bytes([2]) + struct.pack('<i', v)


def flt(i):
    return bytes([3, i])  # from the target's table of special floats


def boolean(v):
    return bytes([1, 1 if v else 0])


def call(function, *args):
    return bytes([function, len(args)]) + b''.join(args)


def main():
    out = pathlib.Path(__file__).resolve().parents[1] / 'corpus' / 'shell_functions'
    out.mkdir(parents=True, exist_ok=True)
    for f in range(FUNCTIONS):
        names = b''.join(call(f, name(n), name((DONE, FAIL, AGAIN)[n % 3])) for n in range(NAMES))
        numbers = (call(f, integer(0), integer(5), integer(300), flt(2), boolean(True)) +
                   call(f, integer(1), integer(-1), integer(2**31 - 1), flt(10)) +
                   call(f, integer(-1), integer(8), integer(0), flt(8), boolean(False)) +
                   call(f, name(14), name(15), name(14)) + call(f, boolean(True)) + call(f, boolean(False)) +
                   call(f))
        values = (call(f, bytes([9, 0]), bytes([9, 1])) + call(f, bytes([10, 3]), name(DONE)) +
                  call(f, bytes([7]), bytes([8])) + call(f, name(0), bytes([9, 2])) +
                  call(f, bytes([6, 3]) + b't\0k', name(DONE)))
        (out / f'names_{f:02d}.bin').write_bytes(names)
        (out / f'numbers_{f:02d}.bin').write_bytes(numbers)
        (out / f'values_{f:02d}.bin').write_bytes(values)
    nothing = (call(SHOW_GAME, name(TALK), name(DONE)) + call(SHOW_ISPY, name(LETTER), name(DONE)) +
               call(SHOW_GAME, name(SEARCH), name(DONE)) + call(SHOW_ISPY, name(CARDS), name(DONE)) +
               call(SHOW_GAME, name(NO_SUCH), name(DONE)))
    (out / 'nothing_to_play.bin').write_bytes(nothing)


if __name__ == '__main__':
    main()
