// C++20: a range algorithm and a designated initializer.
#include <algorithm>
#include <iostream>
#include <vector>

struct Pair {
  int first;
  int second;
};

int main() {
  std::vector<int> v;
  for (int x; std::cin >> x;) v.push_back(x);
  std::ranges::sort(v);
  const Pair p{.first = v.front(), .second = v.back()};
  std::cout << p.first << " " << p.second << "\n";
}
