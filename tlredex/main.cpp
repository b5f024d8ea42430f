#include "tlredex/redex.h"

int main() { return tlredex_run(); }
