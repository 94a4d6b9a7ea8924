INCLUDE common/memory.ld
ENTRY(main)

SECTIONS {
    .vectors 0 : { KEEP(*(.vectors)) }
    .text 0x200 : { *(.text*) }
    .rodata : { *(.rodata*) }

    .bss status + 0x100 (NOLOAD) : { *(.bss*) }
    .data : { *(.data*) }
    ASSERT(SIZEOF(.data) == 0, "nothing copies initial values to RAM")

    /* Each bank holds one stage, and all appear at the same address. */
    banked_stage = 0x200000;
    OVERLAY banked_stage : AT(0x400000) {
        .bank0 { KEEP(*(.bank0)) }
        .bank1 { KEEP(*(.bank1)) }
        .bank2 { KEEP(*(.bank2)) }
    }
    /DISCARD/ : { *(*) }
}
