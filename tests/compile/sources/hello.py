import sys

numbers = [int(w) for w in sys.stdin.read().split()]
print(sum(numbers))
