#pragma once
// Ids of the result records the program creates itself.

// Writes exactly 12 characters into id (no terminator), each drawn from
// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" by the
// program's own pseudo-random generator. The generator is never seeded, so a
// run makes the same ids in the same order as every other run. Safe to call
// from the engine worker and the GUI thread at once.
void makeFeatureId(char* id);
