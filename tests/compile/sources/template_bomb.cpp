// 2^26 distinct instantiations.
template <int N, int M>
struct F {
  // M differs in both halves, so no instantiation can be reused.
  static const int v = F<N - 1, 2 * M>::v + F<N - 1, 2 * M + 1>::v;
};
template <int M>
struct F<0, M> {
  static const int v = 1;
};
int main() { return F<26, 0>::v; }
