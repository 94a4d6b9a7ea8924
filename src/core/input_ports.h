#pragma once

void input_ports_update_frame();
void input_port_vblank_end();
