// The scenes, from the title to the end of a game, and the plane.

#include "game/game.h"

enum { START_X = 72, START_Y = 100, PLANE_STEP = 2, CEILING = 28, WATER = 196 };
// A star is worth 20 at most, so a score just under the limit ends at 60010, which still fits 16
// bits and the five digits on the screen.
enum { TITLE_Y = 60, TITLE_PLANE_Y = 116, LIVES = 3, STAR_POINTS = 10, MAX_SCORE = 60000 };
enum { CRUISE_SPEED = 24, SPEED_UP = 4, TOP_SPEED = 48 };  // sixteenths of a pixel in a frame
enum { SHIELD_FRAMES = 120, SPRAY_FRAMES = 32, BANNER_FRAMES = 150, GAME_OVER_FRAMES = 240 };
enum { SCORE_ROW = 3, BANNER_ROW = 6, PRAISE_ROW = 8, PROMPT_ROW = 21, HINT_ROW = 25, CREDIT_ROW = 28 };

static struct {
    uint16_t time;  // frames since the scene began
    bool is_new_scene;
    uint8_t pad_before, start_before, credits_before;
    uint8_t music, effect;  // cues that wait to be sent
    int speed;
    int shield_frames;  // hazards pass through the plane while it blinks
    int banner_frames;
    int fall_speed, spray_frames;
} game;

static void enter(enum scene scene) {
    status.scene = scene;
    game.time = 0;
    game.is_new_scene = true;
}

static bool is_free_play(void) {
    return (status.dip_switches & DIP_FREE_PLAY) || !status.is_arcade;
}

// True for one frame only, since play copies the pad into pad_before after the scene has run.
static bool was_pressed(uint8_t button) {
    return status.pad & ~game.pad_before & button;
}

// Opposite directions held together cancel out. `lowest` is the horizon on the title and the water
// in flight, where reaching it means a crash.
static void steer(int lowest) {
    const uint8_t pad = status.pad;
    const int across = !!(pad & PAD_RIGHT) - !!(pad & PAD_LEFT), down = !!(pad & PAD_DOWN) - !!(pad & PAD_UP);
    status.x = clamp(status.x + across * PLANE_STEP, SCREEN_LEFT + 16, SCREEN_RIGHT - 16);
    status.y = clamp(status.y + down * PLANE_STEP, CEILING, lowest);
}

// Playing

static void start_title(void) {
    enter(SCENE_TITLE);
    course_clear();
    status.stage = 0;
    status.x = SCREEN_MIDDLE;
    status.y = TITLE_PLANE_Y;
    game.music = CUE_TITLE;
}

static void start_stage(int stage) {
    status.stage = stage;
    game.banner_frames = BANNER_FRAMES;
    course_start();
}

// Leaves course, speed and score as they are, so a new life goes on from where the course has got
// to.
static void take_off(void) {
    enter(SCENE_FLIGHT);
    status.x = START_X;
    status.y = START_Y;
}

static void start_game(void) {
    // play_title has checked that there is a credit or free play, so the count cannot drop below
    // 0.
    if (!is_free_play())
        status.credits--;
    status.lives = LIVES;
    status.score = 0;
    game.speed = CRUISE_SPEED;
    game.shield_frames = 0;
    game.music = CUE_FLIGHT;
    start_stage(0);
    take_off();
}

static void crash(void) {
    enter(SCENE_CRASH);
    status.lives--;
    game.fall_speed = 0;
    game.spray_frames = 0;
    game.banner_frames = 0;
    game.shield_frames = 0;
}

static void play_title(void) {
    scenery_advance(CRUISE_SPEED);
    steer(HORIZON);
    if (was_pressed(PAD_D))
        game.music = CUE_TUNING_TONE;
    if (game.pad_before & ~status.pad & PAD_D)
        game.music = CUE_TITLE;
    if ((status.start_buttons & ~game.start_before & START_1) && (status.credits || is_free_play()))
        start_game();
}

static void play_flight(void) {
    const int pace = status.pad & PAD_A ? 2 : 1;  // dashing doubles both the speed and the points
    const int speed = multiply(game.speed, pace);
    if (was_pressed(PAD_A))
        game.effect = CUE_DASH;
    steer(WATER);
    scenery_advance(speed);
    if (game.banner_frames)
        game.banner_frames--;
    if (game.shield_frames)
        game.shield_frames--;
    // After the third stage the first comes again, but the speed keeps rising: 24, 28, 32 and so
    // on, up to 48 from the sixth change.
    if (!course_advance(speed)) {
        start_stage(status.stage + 1 < STAGE_COUNT ? status.stage + 1 : 0);
        game.speed = clamp(game.speed + SPEED_UP, CRUISE_SPEED, TOP_SPEED);
        game.effect = CUE_NEW_STAGE;
    }

    const enum encounter met = course_meet(status.x, status.y);
    if (met == MET_STAR && status.score < MAX_SCORE) {
        status.score += STAR_POINTS * pace;
        game.effect = CUE_STAR;
    }
    // The shield holds off hazards only; water ends the flight even while the plane blinks. The
    // exact comparison works because steer clamps y to WATER, and the else keeps one frame from
    // costing two lives.
    if (met == MET_HAZARD && !game.shield_frames) {
        scenery_flash();
        game.effect = CUE_THUNDER;
        crash();
    } else if (status.y == WATER) {
        crash();
    }
}

// The plane falls, the spray plays, and then a new flight or the end of the game follows. The
// course's result is ignored here: if the course runs out, the next flight's first frame gets the
// false and changes the stage.
static void play_crash(void) {
    scenery_advance(CRUISE_SPEED / 2);
    course_advance(CRUISE_SPEED / 2);
    if (status.y < WATER) {
        // The fall gains one pixel a frame every eighth frame. From y 100 the plane hangs for 8
        // frames and reaches the water on the 44th.
        status.y = clamp(status.y + (game.fall_speed++ >> 3), CEILING, WATER);
    } else if (game.spray_frames++ == 0) {
        game.effect = CUE_SPLASH;
    } else if (game.spray_frames > SPRAY_FRAMES && status.lives) {
        take_off();
        game.shield_frames = SHIELD_FRAMES;
    } else if (game.spray_frames > SPRAY_FRAMES) {
        enter(SCENE_GAME_OVER);
        system_save_best_score();
        game.music = CUE_GAME_OVER;
    }
}

static void play_game_over(void) {
    scenery_advance(CRUISE_SPEED / 2);
    course_advance(CRUISE_SPEED / 2);
    if (game.time == GAME_OVER_FRAMES)
        start_title();
}

// Drawing

static void draw_plane(int bob) {
    figure_draw(&plane_picture, PALETTE_PLANE, game.time / 2, status.x, status.y + bob, FULL_SIZE);
}

static void draw_title(void) {
    const int size = game.time < 2 * FULL_SIZE ? game.time / 2 + 1 : FULL_SIZE;
    figure_draw(&title_picture, PALETTE_TITLE, 0, SCREEN_MIDDLE, TITLE_Y + (wave(game.time) >> 5), size);
    draw_plane(wave(game.time * 2) >> 4);

    const char* const prompt = status.credits || is_free_play() ? "PRESS  START" : "INSERT  COIN";
    // Shown for 44 of every 64 frames. The blanks are as long as either prompt, so they wipe it
    // whole.
    text_centred(PROMPT_ROW, INK_GOLD, (game.time & 63) < 44 ? prompt : "            ");
    text_centred(HINT_ROW, INK_WHITE, game.time & 256 ? "HOLD A TO DASH" : " GATHER STARS ");
}

static void draw_flight(void) {
    // While the shield counts down, the plane is hidden for 4 of every 8 frames.
    if (!(game.shield_frames & 4))
        draw_plane(0);
    text_centred(BANNER_ROW, INK_GOLD, game.banner_frames ? current_stage()->name : "                ");
}

static void draw_crash(void) {
    if (status.y < WATER)
        draw_plane(0);
    else if (game.spray_frames < SPRAY_FRAMES)
        figure_draw(&spray_picture, PALETTE_SPRAY, game.spray_frames >> 2, status.x, WATER - 8, FULL_SIZE);
}

static void draw_game_over(void) {
    text_centred(BANNER_ROW, INK_WHITE, "GAME  OVER");
    if (status.score && status.score == status.best_score)
        text_centred(PRAISE_ROW, INK_GOLD, "* YOUR BEST FLIGHT *");
}

static void draw_counters(void) {
    text_at(2, SCORE_ROW, INK_GOLD, "* ");
    text_write_number(INK_WHITE, status.score, 5);
    text_at(28, SCORE_ROW, INK_GOLD, "BEST ");
    text_write_number(INK_WHITE, status.best_score, 5);

    text_move_to(17, SCORE_ROW);
    for (int life = 0; life < LIVES; life++)
        text_write(INK_ROSE, life < status.lives ? "@ " : "  ");

    // Both forms fill nine cells, the credits with their digit, so one fully replaces the other.
    text_at(2, CREDIT_ROW, INK_WHITE, is_free_play() ? "FREE PLAY" : "CREDITS ");
    if (!is_free_play())
        text_write_number(INK_WHITE, status.credits, 1);
}

// A frame

static const struct {
    // Indexed by status.scene, which must be one of the four below: the entry for SCENE_BOOT is
    // null, and SCENE_STRESS lies past the end.
    void (*draw)(void);
    void (*play)(void);
} scenes[] = {
    [SCENE_TITLE] = {draw_title, play_title},
    [SCENE_FLIGHT] = {draw_flight, play_flight},
    [SCENE_CRASH] = {draw_crash, play_crash},
    [SCENE_GAME_OVER] = {draw_game_over, play_game_over},
};

// The order matters: old text goes before the scene writes its own, the plane comes after the
// course to lie in front of it, and figures_finish follows the last figure.
static void draw(void) {
    scenery_draw();
    if (game.is_new_scene) {
        text_clear_rows(BANNER_ROW, 1);
        text_clear_rows(PRAISE_ROW, 1);
        text_clear_rows(PROMPT_ROW, 1);
        text_clear_rows(HINT_ROW, 1);
        game.is_new_scene = false;
    }
    course_draw();
    scenes[status.scene].draw();
    figures_finish();
    draw_counters();
}

static void play(void) {
    if (status.credits > game.credits_before)
        game.effect = CUE_COIN;
    // Counted before the scene runs, so a scene entered in this frame is first drawn with time 0.
    game.time++;
    scenes[status.scene].play();
    game.pad_before = status.pad;
    game.start_before = status.start_buttons;
    game.credits_before = status.credits;
}

// Sends one cue a frame. Music goes first, and a waiting effect follows in a later frame unless a
// newer one replaces it.
static void send_waiting_cue(void) {
    uint8_t* const cue = game.music ? &game.music : &game.effect;
    if (*cue)
        send_sound_command(*cue);
    *cue = 0;
}

int main(void) {
    scenery_start();
    if (cartridge_header.edition & EDITION_STRESS)
        stress_run();
    start_title();
    for (;;) {
        wait_for_vblank();
        draw();
        play();
        send_waiting_cue();
    }
}
