; The cartridge's sound program: a sequencer for the YM2610's fourteen channels.
;
; A command from the M68000 starts a cue, which gives tracks to some of the channels. The chip's timer B then steps
; every track sixty times a second. Each note sends its whole voice to the chip, so the driver never depends on what
; the chip was told earlier. The scores lie in a bank of their own; assets/make_sound.py compiles them.

        .include "sound/board.inc"

SCORE_BANK      = 4             ; of 16 KB: 0x10000 in the ROM
TICK_PERIOD     = 256 - 58      ; 58 steps of 288 microseconds
RUN_TIMER_B     = 0x2a          ; clear its flag, let it interrupt, keep it running
CHANNEL_COUNT   = 14
QUEUE_SIZE      = 8

; A cue is a byte of these flags (bit numbers), the number of its parts, and the parts.
CUE_IS_MUSIC    = 0             ; silence every channel first
CUE_KEEPS_BUSY  = 1             ; do not sleep between ticks

        .macro  part channel, track
        .byte   \channel * CHANNEL_SIZE
        .word   \track
        .endm

; A track is a string of these events.
EVENT_FINISH    = 0
EVENT_REPEAT    = 1
EVENT_VOICE     = 2
EVENT_REST      = 3
EVENT_NOTE      = 4

        .macro  finish
        .byte   EVENT_FINISH
        .endm
        .macro  repeat place
        .byte   EVENT_REPEAT
        .word   \place
        .endm
        .macro  voice record
        .byte   EVENT_VOICE
        .word   \record
        .endm
        .macro  rest ticks
        .byte   EVENT_REST, \ticks
        .endm
        .macro  note pitch, ticks
        .byte   EVENT_NOTE
        .word   \pitch
        .byte   \ticks
        .endm

; A channel's record in RAM. IX points at it while the channel is served.
KEY_ON          = 0             ; routine: start voice HL at pitch DE
KEY_OFF         = 2             ; routine
PORT            = 4
NUMBER          = 5             ; among the channels of its kind on that port
KEY             = 6             ; what stands for the channel in its key register
WIRING_SIZE     = 7             ; so far the record is a copy of `wiring`
WAIT            = 7             ; ticks until the next event; 0 while the channel has no track
TRACK           = 8
VOICE           = 10
LEVEL           = 12            ; SSG only: the volume in sixteenths of a step
FADE            = 13            ; SSG only: what the level loses in a tick
CHANNEL_SIZE    = 14

        .bss
channels:       .space CHANNEL_COUNT * CHANNEL_SIZE
queue:          .space QUEUE_SIZE
queue_in:       .space 1
queue_out:      .space 1
cue_flags:      .space 1        ; of the music that plays
variables_end:

; ---- Reset and interrupts ------------------------------------------------------------------------------------------

        .text
reset:  di
        ld      sp, RAM_END
        im      1
        jp      start

        .org    0x38
on_timer:
        push    af
        push    bc
        push    de
        push    hl
        ld      de, TIMER_CONTROL << 8 | RUN_TIMER_B
        call    write_port_a
        ld      a, SCORE_BANK
        in      a, (PORT_BANK_16K)
        call    take_commands
        call    step_channels
        pop     hl
        pop     de
        pop     bc
        pop     af
        ei
        ret

; The NMI may come between the two halves of a write to the chip, so it only queues the command.
        .org    0x66
on_command:
        push    af
        push    hl
        ld      hl, queue_in
        call    next_queue_place
        in      a, (PORT_COMMAND)
        ld      (hl), a
        or      REPLY_MARK
        out     (PORT_REPLY), a
        pop     hl
        pop     af
        retn

; Advances the index at HL, and points HL at the place in the queue that it then names.
next_queue_place:
        ld      a, (hl)
        inc     a
        and     QUEUE_SIZE - 1
        ld      (hl), a
        ld      hl, queue
add_a_to_hl:
        add     a, l
        ld      l, a
        ret     nc
        inc     h
        ret

start:  ld      hl, channels
        ld      de, channels + 1
        ld      bc, variables_end - channels - 1
        ld      (hl), 0
        ldir

        ld      hl, wiring
        ld      de, channels
        ld      a, CHANNEL_COUNT
.Lwire: ld      bc, WIRING_SIZE
        ldir
        ex      de, hl
        ld      c, CHANNEL_SIZE - WIRING_SIZE
        add     hl, bc
        ex      de, hl
        dec     a
        jr      nz, .Lwire

        call    silence
        ld      de, SSG_MIXER << 8 | 0x1c       ; tones on A and B, noise on C
        call    write_port_a
        ld      de, SSG_NOISE_PERIOD << 8 | 12
        call    write_port_a
        ld      de, TIMER_B_PERIOD << 8 | TICK_PERIOD
        call    write_port_a
        ld      de, TIMER_CONTROL << 8 | RUN_TIMER_B
        call    write_port_a
        ld      c, PORT_YM_B
        ld      de, ADPCM_A_MASTER << 8 | 0x3f
        call    write
        out     (PORT_ENABLE_NMI), a
        ei

idle:   ld      a, (cue_flags)
        bit     CUE_KEEPS_BUSY, a
        jr      nz, busy
        halt
        jr      idle

; Work for the stress scene: sums one 2 KB bank of the ROM after another.
busy:   inc     c
        ld      a, c
        and     0x0f
        in      a, (PORT_BANK_2K)
        ld      hl, WINDOW_2K
.Lsum:  ld      a, (hl)
        add     a, e
        rlca
        ld      e, a
        inc     hl
        bit     3, h
        jr      z, .Lsum
        jr      idle

; ---- Cues ----------------------------------------------------------------------------------------------------------

take_commands:
        ld      hl, queue_out
        ld      a, (queue_in)
        cp      (hl)
        ret     z
        call    next_queue_place
        ld      a, (hl)
        dec     a
        cp      CUE_COUNT
        call    c, start_cue
        jr      take_commands

; A: the cue's index.
start_cue:
        add     a, a
        ld      hl, cues
        call    add_a_to_hl
        call    read_word
        ex      de, hl
        ld      a, (hl)
        inc     hl
        bit     CUE_IS_MUSIC, a
        jr      z, .Lparts
        ld      (cue_flags), a
        push    hl
        call    silence
        pop     hl
.Lparts:
        ld      a, (hl)
        inc     hl
        or      a
        ret     z
        ld      b, a
.Lpart: ld      e, (hl)
        inc     hl
        ld      d, 0
        ld      ix, channels
        add     ix, de
        call    read_word
        ld      (ix + TRACK), e
        ld      (ix + TRACK + 1), d
        ld      (ix + WAIT), 1
        djnz    .Lpart
        ret

silence:
        ld      hl, stop_channel
        jr      for_each_channel

stop_channel:
        ld      (ix + WAIT), 0
        jp      key_off

; ---- Tracks --------------------------------------------------------------------------------------------------------

step_channels:
        ld      hl, step_channel

; Calls the routine at HL with IX at each channel in turn.
for_each_channel:
        ld      ix, channels
        ld      b, CHANNEL_COUNT
.Lnext: push    bc
        push    hl
        call    jump_to_hl
        pop     hl
        ld      bc, CHANNEL_SIZE
        add     ix, bc
        pop     bc
        djnz    .Lnext
        ret

step_channel:
        ld      a, (ix + LEVEL)
        or      a
        call    nz, ssg_fade
        ld      a, (ix + WAIT)
        or      a
        ret     z
        dec     (ix + WAIT)
        ret     nz
        ld      l, (ix + TRACK)
        ld      h, (ix + TRACK + 1)

next_event:
        ld      a, (hl)
        inc     hl
        cp      EVENT_REST
        jr      z, .Lrest
        or      a                       ; EVENT_FINISH: what still sounds is left to die away
        ret     z
        call    read_word
        cp      EVENT_VOICE
        jr      z, .Lvoice
        jr      nc, .Lnote
        ex      de, hl                  ; EVENT_REPEAT
        jr      next_event

.Lvoice:
        ld      (ix + VOICE), e
        ld      (ix + VOICE + 1), d
        jr      next_event

.Lrest: call    start_wait
key_off:
        ld      l, (ix + KEY_OFF)
        ld      h, (ix + KEY_OFF + 1)
        ld      c, (ix + PORT)
jump_to_hl:
        jp      (hl)

.Lnote: call    start_wait
        push    de
        call    key_off
        pop     de
        ld      l, (ix + KEY_ON)
        ld      h, (ix + KEY_ON + 1)
        push    hl                      ; the RET below goes there
        ld      l, (ix + VOICE)
        ld      h, (ix + VOICE + 1)
        ld      c, (ix + PORT)
        ret

; Takes the event's length from HL, and notes where the track goes on.
start_wait:
        ld      a, (hl)
        inc     hl
        ld      (ix + WAIT), a
        ld      (ix + TRACK), l
        ld      (ix + TRACK + 1), h
        ret

; DE = the word at HL, which advances.
read_word:
        ld      e, (hl)
        inc     hl
        ld      d, (hl)
        inc     hl
        ret

; ---- The four kinds of channel. All get their port in C. ------------------------------------------------------------

; Voice: the 24 operator registers, then the algorithm and the pan. Pitch: block << 11 | frequency number.
fm_key_on:
        push    de
        ld      a, FM_OPERATORS
        call    select_own
        ld      b, 24
        ld      a, 4
        call    write_run
        ld      a, FM_ALGORITHM
        call    select_own
        ld      b, 2
        ld      a, FM_PAN - FM_ALGORITHM
        call    write_run
        pop     hl
        ld      a, FM_BLOCK             ; first: the chip holds it until the low byte comes
        ld      e, h
        call    write_own
        ld      a, FM_FREQUENCY
        ld      e, l
        call    write_own
        ld      a, 0xf0                 ; all four operators
        jr      .Lfm_key
fm_key_off:
        xor     a
.Lfm_key:
        or      (ix + KEY)
        ld      e, a
        ld      d, FM_KEY
        jp      write_port_a

; Voice: the level and the fade. Pitch: the tone's period.
ssg_key_on:
        ld      b, d
        ld      d, (ix + KEY)           ; the first of its two period registers
        call    write
        inc     d
        ld      e, b
        call    write
        call    read_word
        ld      (ix + FADE), d
        ld      a, e
        jr      .Lssg_level
ssg_fade:
        sub     (ix + FADE)
        jr      nc, .Lssg_level
ssg_key_off:
        xor     a
.Lssg_level:
        ld      (ix + LEVEL), a
        rrca
        rrca
        rrca
        rrca
        and     0x0f
        ld      e, a
        ld      a, SSG_VOLUME
        ld      c, PORT_YM_A
        jr      write_own

; Voice: the first and the last page, then pan | level. The rate is fixed.
adpcm_a_key_on:
        ld      a, ADPCM_A_PAGES
        call    select_own
        ld      b, 4
        ld      a, 8
        call    write_run
        ld      a, ADPCM_A_LEVEL
        ld      e, (hl)
        call    write_own
        xor     a
        jr      .Ladpcm_a_key
adpcm_a_key_off:
        ld      a, 0x80
.Ladpcm_a_key:
        or      (ix + KEY)
        ld      e, a
        ld      d, ADPCM_A_KEY
        jr      write

; Voice: the first and the last page, the pan and the level. Pitch: the rate, in 65536ths of 55.6 kHz.
adpcm_b_key_on:
        ld      b, d
        ld      d, ADPCM_B_RATE
        call    write
        inc     d
        ld      e, b
        call    write
        ld      d, ADPCM_B_PAGES
        ld      b, 4
        ld      a, 1
        call    write_run
        ld      d, ADPCM_B_PAN
        ld      b, 2
        ld      a, ADPCM_B_LEVEL - ADPCM_B_PAN
        call    write_run
        ld      de, ADPCM_B_CONTROL << 8 | 0x80         ; start
        jr      write
adpcm_b_key_off:
        ld      de, ADPCM_B_CONTROL << 8 | 0x01         ; reset
        call    write
        ld      e, 0
        jr      write

; ---- Writing to the chip -------------------------------------------------------------------------------------------

; D = the channel's own register of the group that starts at A.
select_own:
        add     a, (ix + NUMBER)
        ld      d, a
        ret

; Writes B bytes from HL, which advances, to the registers from D on, A apart.
write_run:
        ld      e, (hl)
        inc     hl
        push    af
        call    write
        pop     af
        ld      e, a
        add     a, d
        ld      d, a
        ld      a, e
        djnz    write_run
        ret

write_own:
        call    select_own
        jr      write

write_port_a:
        ld      c, PORT_YM_A

; Register D of port C = E. Changes only A.
write:  call    .Lready
        out     (c), d
        inc     c
        call    .Lready
        out     (c), e
        dec     c
        ret
.Lready:
        in      a, (PORT_YM_A)
        rlca                            ; the busy flag
        jr      c, .Lready
        ret

        .macro  wire kind, port, number, key
        .word   \kind\()_key_on, \kind\()_key_off
        .byte   \port, \number, \key
        .endm

; In the order of CHANNELS in assets/make_sound.py.
wiring: wire    fm,      PORT_YM_A, 1, 1
        wire    fm,      PORT_YM_A, 2, 2
        wire    fm,      PORT_YM_B, 1, 5
        wire    fm,      PORT_YM_B, 2, 6
        wire    ssg,     PORT_YM_A, 0, 0
        wire    ssg,     PORT_YM_A, 1, 2
        wire    ssg,     PORT_YM_A, 2, 4
        wire    adpcm_a, PORT_YM_B, 0, 0x01
        wire    adpcm_a, PORT_YM_B, 1, 0x02
        wire    adpcm_a, PORT_YM_B, 2, 0x04
        wire    adpcm_a, PORT_YM_B, 3, 0x08
        wire    adpcm_a, PORT_YM_B, 4, 0x10
        wire    adpcm_a, PORT_YM_B, 5, 0x20
        wire    adpcm_b, PORT_YM_A, 0, 0

        .section .scores, "r"
        .include "scores.inc"
