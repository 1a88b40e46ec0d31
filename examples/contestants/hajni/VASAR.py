# Optimal placements by dynamic programming. Every item may end no later than
# D = min(LastPosition, PositionCount + Length - 1); an optimal set can be laid
# out packed from position 1 in order of D, so over the items sorted by D,
# best[k][t] is the largest profit of the first k items with total length t.
import sys

words = sys.stdin.read().split()
positions, count = int(words[0]), int(words[1])
items = []
for j in range(count):
    length, last, profit = (int(w) for w in words[2 + 3 * j:5 + 3 * j])
    items.append((min(last, positions + length - 1), j, length, profit))
items.sort()

best = [[0] + [-1] * 100]
for deadline, j, length, profit in items:
    row = best[-1][:]
    for t in range(length, min(deadline, 100) + 1):
        before = best[-1][t - length]
        if before >= 0 and before + profit > row[t]:
            row[t] = before + profit
    best.append(row)

t = max(range(101), key=lambda u: (best[-1][u], -u))
print(best[-1][t])
chosen = []
for k in range(len(items), 0, -1):
    if best[k][t] != best[k - 1][t]:
        chosen.insert(0, items[k - 1])
        t -= items[k - 1][2]
print(len(chosen))
start = 1
for deadline, j, length, profit in chosen:
    print(j + 1, start)
    start += length
