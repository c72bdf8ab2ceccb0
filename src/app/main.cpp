// Quorvel's entry. Arguments are ignored; the program reads no environment
// variables of its own.
#include "app/program.h"

int main() { return quorvel::app::run(); }
