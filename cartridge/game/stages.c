// The stages, one to a program bank. In a course, * is a star, S a storm and B a balloon.
//
// The plane starts in the fourth lane, and the first stage leaves that lane free of harm.

#include "game/game.h"

// The number becomes text and joins the section name, so IN_BANK(2) puts its stage in ".bank2".
// The stages are static and no code names them, so without `used` the compiler would be free to
// drop them.
#define IN_BANK(number) __attribute__((section(".bank" #number), used))

// clang-format off
IN_BANK(0) static const struct stage sunset = {"SUNSET LAKE", SUNSET_COLOURS, {
    "                                                                 ***            ",
    "                   **                S              B           *   *           ",
    "                  *  *          ***                            *     *          ",
    "         ****    *    *        *   *   **       *             *       *   ***   ",
    "                       *      *               *   *                             ",
    "                        *    *               *     *    S                       ",
    "                         ****       B                ***           S            ",
    "                                                                                ",
}};

// Spaces count in these maps: one added or removed shifts the rest of that lane against the other
// seven. From this stage on, the fourth lane has storms in it too.
IN_BANK(1) static const struct stage night = {"STARRY NIGHT", NIGHT_COLOURS, {
    "                 S      ****             S                  *  S                ",
    "          ***          *       B                  B        * *          S       ",
    "         *   *        *              S     ***            *   *                 ",
    "              *      *    S               *   *      S         *    S     ***   ",
    "           S   *    *            *       *     *        *       *        *      ",
    "                ****            * *     *   S   *      *         *      *       ",
    "                        B      *   *****         ******    B      ******        ",
    "                   S                                                            ",
}};

// The bank number is also the stage number, since current_stage() writes status.stage straight to
// the bank register. Stages are put in another order by changing these numbers.
IN_BANK(2) static const struct stage morning = {"BALLOON MORNING", MORNING_COLOURS, {
    "                     ***                      S      ***                        ",
    "          B         *   *   B        B              *   *    B         B        ",
    "                   *     *                ***      *     *                      ",
    "         ****     *   B   *              *   *    *   S   *       S       ****  ",
    "             *   *         *     S      *     ****         *             *      ",
    "              ***           *          *   B                ****        *       ",
    "          B            S     ****  ****           B             **** ***    B   ",
    "                 S                                       S                      ",
}};
// clang-format on

extern const struct stage banked_stage;

// Selects the bank of the current stage and returns the one address at which the banks show their
// stages. The pointer is the same after each call, so one kept from earlier shows the new stage
// once the bank changes: with status.stage at 1 it reads STARRY NIGHT. Nothing checks
// status.stage, which must be 0 to 2 for the stages above.
const struct stage* current_stage(void) {
    PROGRAM_BANK = status.stage;
    __asm__ volatile("" ::: "memory");  // what was read of the last bank is stale now
    return &banked_stage;
}
