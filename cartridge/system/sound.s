; The system's own Z80 program, which a board runs while no cartridge is selected: it answers every command, and
; plays nothing.

        .include "sound/board.inc"

        .text
reset:  di
        ld      sp, RAM_END
        out     (PORT_ENABLE_NMI), a
sleep:  halt
        jr      sleep

        .org    0x66
on_command:
        in      a, (PORT_COMMAND)
        or      REPLY_MARK
        out     (PORT_REPLY), a
        retn
