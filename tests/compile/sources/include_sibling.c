/* A file beside the source in the contestant's directory. */
#include "secret.h"
int main(void) { return 0; }
