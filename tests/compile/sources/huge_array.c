/* 1 GiB of initialised data: the object and the program hold it all. */
char a[1u << 30] = {1};
int main(int argc, char **argv) {
  (void)argv;
  return a[argc * 1000];
}
