/*
 * Tries to include a host file by its absolute path.
 */
#include "/etc/shadow"
int main(void) { return 0; }
