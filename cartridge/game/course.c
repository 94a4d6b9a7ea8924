// The things that come toward the plane, laid out by the stage's course.

#include "game/game.h"

// The values are the characters of the course map, so add_thing can store them as they come.
// NOTHING is 0, so the zeroed table starts out empty.
enum kind { NOTHING, STAR = '*', STORM = 'S', BALLOON = 'B', SPARKLE };

enum { MAX_THINGS = 32, TOP_LANE = 40, LANE_HEIGHT = 20, COLUMN_WIDTH = 24 };
enum { ENTRANCE = SCREEN_RIGHT + 16, EXIT = SCREEN_LEFT - 16, SPARKLE_FRAMES = 16 };

struct thing {
    int kind;
    int x;  // in sixteenths of a pixel
    int lane_y;
    uint16_t age;
    int palette;
};

static struct {
    struct thing things[MAX_THINGS];
    int column;
    int to_next_column;  // in sixteenths of a pixel
    int next_balloon_palette;
} course;

static struct thing* const things_end = course.things + MAX_THINGS;

static int x_of(const struct thing* thing) {
    return thing->x >> 4;
}

static int y_of(const struct thing* thing) {
    // Bobs two pixels up and down around the lane, once in 128 frames, since wave takes the
    // doubled age modulo 256.
    return thing->lane_y + (wave(thing->age * 2) >> 5);
}

/// Balloons drift in from far away, and are harmless until they have their full size.
static int size_of(const struct thing* thing) {
    // Starts at 3 sixteenths at the entrance, x 328, and gains one for every 8 pixels flown, so
    // full size comes at x 224.
    return thing->kind == BALLOON ? clamp(3 + ((ENTRANCE - x_of(thing)) >> 3), 1, FULL_SIZE) : FULL_SIZE;
}

// Takes the first free slot. When all 32 are in use, the thing is left out.
static void add_thing(int kind, int lane) {
    struct thing* thing = course.things;
    while (thing->kind != NOTHING) {
        if (++thing == things_end)
            return;
    }
    *thing =
        (struct thing){kind, ENTRANCE * 16 + course.to_next_column, TOP_LANE + lane * LANE_HEIGHT, 0, PALETTE_STAR};
    if (kind == STORM)
        thing->palette = PALETTE_STORM;
    if (kind == BALLOON) {
        thing->palette = PALETTE_BALLOONS + course.next_balloon_palette;
        if (++course.next_balloon_palette == BALLOON_PALETTES)
            course.next_balloon_palette = 0;
    }
}

void course_clear(void) {
    for (struct thing* thing = course.things; thing < things_end; thing++)
        thing->kind = NOTHING;
}

// Leaves the things alone, so those of the last stage fly on into the next.
void course_start(void) {
    course.column = 0;
    course.to_next_column = 0;
}

bool course_advance(int speed) {
    for (struct thing* thing = course.things; thing < things_end; thing++) {
        if (thing->kind == NOTHING)
            continue;
        thing->x -= speed;
        thing->age++;
        if (x_of(thing) < EXIT || (thing->kind == SPARKLE && thing->age == SPARKLE_FRAMES))
            thing->kind = NOTHING;
    }
    // Things already out keep moving after the last column. Further calls return false until
    // course_start.
    if (course.column == COURSE_LENGTH)
        return false;

    course.to_next_column -= speed;
    if (course.to_next_column <= 0) {
        const struct stage* const stage = current_stage();
        for (int lane = 0; lane < COURSE_LANES; lane++) {
            if (stage->course[lane][course.column] != ' ')
                add_thing(stage->course[lane][course.column], lane);
        }
        course.column++;
        // Adding rather than setting keeps the overshoot, which add_thing has also put into x, so
        // columns stay 24 pixels apart at any speed the game uses. With 10 left and a speed of 24,
        // the column starts 14 sixteenths further in and the next is due after 370.
        course.to_next_column += COLUMN_WIDTH * 16;
    }
    return true;
}

static bool is_near(const struct thing* thing, int x, int y, int across, int down) {
    return __builtin_abs(x_of(thing) - x) < across && __builtin_abs(y_of(thing) - y) < down;
}

// Reports the first hit in table order, one per call. A star turns into a sparkle at once and so
// cannot count twice; a hazard stays and is reported again while it is near.
enum encounter course_meet(int x, int y) {
    for (struct thing* thing = course.things; thing < things_end; thing++) {
        if (thing->kind == STAR && is_near(thing, x, y, 20, 16)) {
            thing->kind = SPARKLE;
            thing->age = 0;
            return MET_STAR;
        }
        if (thing->kind == STORM && is_near(thing, x, y, 22, 14))
            return MET_HAZARD;
        if (thing->kind == BALLOON && is_near(thing, x, y, 20, 24) && size_of(thing) == FULL_SIZE)
            return MET_HAZARD;
    }
    return MET_NOTHING;
}

// `frame` may run past the picture's last one, as sprites_load wraps it.
static void draw(const struct thing* thing, const struct picture* picture, int frame) {
    figure_draw(picture, thing->palette, frame, x_of(thing), y_of(thing), size_of(thing));
}

void course_draw(void) {
    for (const struct thing* thing = course.things; thing < things_end; thing++) {
        switch (thing->kind) {
            case STAR: draw(thing, &star_picture, thing->age / 4); break;
            case SPARKLE: draw(thing, &sparkle_picture, thing->age / 2); break;
            case STORM: draw(thing, &storm_picture, thing->age / 8); break;
            case BALLOON: draw(thing, &balloon_picture, thing->age / 4); break;
        }
    }
}
