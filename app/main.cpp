#include "app/startup.h"

int main() { return tarnelo_main(); }
