#include "CPangolixMotor.h"

int CPangolixMotor::init_board() { return 0; }
