/* C17 with the maths library: -lm must be there. */
#include <math.h>
#include <stdio.h>

int main(void) {
  double x;
  if (scanf("%lf", &x) != 1) return 1;
  printf("%.3f\n", sqrt(x));
  return 0;
}
