/*
 * Finds a cubic's roots with Brent, prints them, and lets a fatal code decide the exit status.
 */
#include <ostrel.h>
#include <stdio.h>

int main(void) {
    double roots[10];
    int32_t count = 0;
    int32_t code = Brent("x^3-3*x+1", -10.0, 10.0, 0.0, 0.0, &count, roots);
    printf("code %d, %d roots\n", code, count);
    for (int32_t i = 0; i < count; ++i) printf("%g\n", roots[i]);
    return OSTREL_IS_FATAL(code);
}
