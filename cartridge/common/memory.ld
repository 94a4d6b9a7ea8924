/* The addresses that the system ROM and the cartridge know of each other. */

cartridge_header = 0x000100;
status = 0x100000;
stack_top = 0x10f300;

system_reset = 0xc00402;
system_vblank = 0xc00408;
system_ignore_interrupt = 0xc0040e;
system_save_best_score = 0xc00414;
