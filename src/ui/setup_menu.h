// The menu that Tab opens over the running game.
#pragma once

/// Lists the items that this game and these options call for.
void ui_setup_menu_build();

/// One frame of the menu or of the screen that is open in it. False once the user has closed it.
bool ui_setup_menu_handle();
