| The first bytes of the cartridge: the exception vectors, and the `cartridge_header` of common/system.h.

        .include "common/vectors.inc"

        .section .vectors, "a"
        exception_vectors on_raster

        .ascii  "SKYLARK "
        .word   0                       | the edition, which tools/make_sets.py fills in
        .long   main
