// Entry of the program.
#include "kavort.h"

int main() { return run_program(); }
