SECTIONS {
    .text 0x0000 : { *(.text) }
    .scores 0x8000 : { *(.scores) }  /* as seen through the 16 KB window */
    ASSERT(. <= 0xc000, "the scores outgrow their bank")
    .bss 0xf800 : { *(.bss) }
}
