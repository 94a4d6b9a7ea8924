// The cheat screens. Each keeps control until the user leaves it.
#pragma once

#include "cheat/entry.h"

void cheat_list_menu();
void cheat_edit_screen(cheat_entry& cheat);
void cheat_watch_edit();

void cheat_search_start();
/// Asks for one pass and shows its results; starts a search when none is live.
void cheat_search_continue();
void cheat_search_results();
void cheat_search_restore();
void cheat_areas_select();

void cheat_help_list();
void cheat_help_list_empty();
void cheat_help_edit();
void cheat_help_search();
void cheat_help_watch();
void cheat_help_speed();
void cheat_help_general();
