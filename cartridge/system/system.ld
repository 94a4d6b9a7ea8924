INCLUDE common/memory.ld
ENTRY(system_reset)

SECTIONS {
    .vectors 0xc00000 : { KEEP(*(.vectors)) }
    .text system_reset : { KEEP(*(.text.entry)) *(.text*) }
    .rodata : { *(.rodata*) }
    ASSERT(. <= 0xc10000, "the emulator patches the upper half of a system ROM")

    .variables : { *(.data* .bss*) }
    ASSERT(SIZEOF(.variables) == 0, "the system ROM has no RAM but the status block")
    /DISCARD/ : { *(*) }
}
