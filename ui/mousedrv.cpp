// STUB: to be replaced by the real implementation.
#include "ui/platform.h"
#include "ui/backend.h"
bool mousedrv_reset() { return true; }
void mousedrv_show() {}
void mousedrv_hide() {}
void mousedrv_state(int* b, int* x, int* y) { *b = 0; *x = 0; *y = 0; }
void mousedrv_set_position(int, int) {}
void mousedrv_limit_x(int, int) {}
void mousedrv_limit_y(int, int) {}
void mousedrv_install(MouseHandlerFn, int) {}
void mouse_event(int, int, int, int) {}
