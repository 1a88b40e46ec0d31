/* Optimal placements by dynamic programming, as in the task's own solution:
 * the items sorted by the last position they may end on, best[k][t] the
 * largest profit of the first k of them with total length t. */
#include <stdio.h>
#include <stdlib.h>

static int len[300], deadline[300], profit[300], order[300];
static int best[301][101];

static int by_deadline(const void *a, const void *b) {
  int x = *(const int *)a, y = *(const int *)b;
  return deadline[x] != deadline[y] ? deadline[x] - deadline[y] : x - y;
}

int main(void) {
  int positions, count;
  if (scanf("%d %d", &positions, &count) != 2) return 1;
  for (int j = 0; j < count; j++) {
    int last;
    if (scanf("%d %d %d", &len[j], &last, &profit[j]) != 3) return 1;
    deadline[j] = positions + len[j] - 1 < last ? positions + len[j] - 1 : last;
    order[j] = j;
  }
  qsort(order, (size_t)count, sizeof order[0], by_deadline);
  for (int t = 1; t <= 100; t++) best[0][t] = -1;
  for (int k = 0; k < count; k++) {
    int j = order[k];
    for (int t = 0; t <= 100; t++) best[k + 1][t] = best[k][t];
    for (int t = len[j]; t <= deadline[j] && t <= 100; t++) {
      bool reachable = best[k][t - len[j]] >= 0;
      if (reachable && best[k][t - len[j]] + profit[j] > best[k + 1][t])
        best[k + 1][t] = best[k][t - len[j]] + profit[j];
    }
  }
  int t = 0;
  for (int u = 1; u <= 100; u++)
    if (best[count][u] > best[count][t]) t = u;
  printf("%d\n", best[count][t]);
  int chosen[300], n = 0;
  for (int k = count; k > 0; k--) {
    if (best[k][t] == best[k - 1][t]) continue;
    chosen[n++] = order[k - 1];
    t -= len[order[k - 1]];
  }
  printf("%d\n", n);
  for (int i = n - 1, start = 1; i >= 0; i--) {
    printf("%d %d\n", chosen[i] + 1, start);
    start += len[chosen[i]];
  }
  return 0;
}
