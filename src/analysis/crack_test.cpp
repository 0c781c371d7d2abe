#include "crack_test.h"

bool istRiss(int x, int y) { return crack_pixel(x, y); }

bool istRiss(punkt p) { return istRiss(p.x, p.y); }
