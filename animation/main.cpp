// Entry of the program.
#include "animation.h"

int main() { return run_program(); }
