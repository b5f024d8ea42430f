#include "ui/help.h"

void show_help() {}
