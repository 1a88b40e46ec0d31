// The jury's checker of the example's task SZINEZ, in the testlib
// convention: szinez_check INPUT OUTPUT ANSWER. Any colouring of the graph
// with the colours 1..K in which no edge joins two vertices of one colour is
// right, so the contestant's output is judged on its own, not compared with
// the reference; the reference is only checked to be such a colouring.
// Exit code 0 right, 1 wrong, 2 not in the output's form, 3 a fault of the
// jury's files; the first line on standard error says why.
//
// The contestant's output is hostile: it is read a byte at a time, each
// token bounded, and nothing of it reaches the message but a short printable
// excerpt.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRight = 0;
constexpr int kWrong = 1;
constexpr int kBadForm = 2;
constexpr int kJuryFault = 3;

// The limits of the task's statement.
constexpr long kMaxVertices = 1000;
constexpr long kMaxEdges = 100000;
constexpr long kMaxColours = 1000;
// A token longer than this is no number (and is not kept further).
constexpr std::size_t kMaxToken = 20;

[[noreturn]] void Verdict(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(code);
}

// The whitespace-separated tokens of one file, and the verdicts its faults
// bring: a token that is no number is `formFault`, a number out of its range
// `rangeFault`.
class Tokens {
 public:
  Tokens(const char* path, std::string name, int formFault, int rangeFault)
      : name_(std::move(name)), formFault_(formFault), rangeFault_(rangeFault) {
    file_ = std::fopen(path, "rb");
    if (!file_) Verdict(kJuryFault, "cannot open " + name_ + " " + path);
  }
  ~Tokens() { std::fclose(file_); }
  Tokens(const Tokens&) = delete;
  Tokens& operator=(const Tokens&) = delete;

  // Whether the file has nothing but whitespace left.
  bool AtEnd() {
    int c = std::fgetc(file_);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = std::fgetc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
  }

  // The next token as a whole number in min..max; `what` names it in the
  // verdict given otherwise.
  long Number(long min, long max, const std::string& what) {
    if (AtEnd()) Verdict(formFault_, name_ + " ends before " + what);
    std::string token;
    for (int c = std::fgetc(file_); c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n';
         c = std::fgetc(file_))
      if (token.size() <= kMaxToken) token += static_cast<char>(c);
    long value = 0;
    if (!ToNumber(token, value))
      Verdict(formFault_, name_ + ": " + what + ": \"" + Excerpt(token) + "\" is not a number");
    if (value < min || value > max)
      Verdict(rangeFault_, name_ + ": " + what + ": " + std::to_string(value) + " is not between " +
                               std::to_string(min) + " and " + std::to_string(max));
    return value;
  }

  const std::string& Name() const { return name_; }

 private:
  // Decimal digits only, at most 9 after any leading zeros: no overflow.
  static bool ToNumber(const std::string& token, long& value) {
    if (token.empty() || token.size() > kMaxToken) return false;
    int digits = 0;
    value = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return false;
      if (value == 0 && c == '0') continue;
      if (++digits > 9) return false;
      value = value * 10 + (c - '0');
    }
    return true;
  }
  static std::string Excerpt(const std::string& token) {
    std::string shown;
    for (char c : token.substr(0, 12)) shown += (c >= ' ' && c <= '~' && c != '"') ? c : '?';
    return token.size() > 12 ? shown + "..." : shown;
  }

  std::FILE* file_ = nullptr;
  std::string name_;
  int formFault_;
  int rangeFault_;
};

// A colouring of the graph's vertices with 1..colours, read to the end of
// `in`, which must hold nothing more.
std::vector<long> ReadColouring(Tokens& in, long vertices, long colours, int formFault) {
  std::vector<long> colour(static_cast<std::size_t>(vertices) + 1);
  for (long v = 1; v <= vertices; ++v) {
    if (in.AtEnd())
      Verdict(formFault, in.Name() + " ends after " + std::to_string(v - 1) + " colours of " +
                             std::to_string(vertices));
    colour[static_cast<std::size_t>(v)] =
        in.Number(1, colours, "the colour of vertex " + std::to_string(v));
  }
  if (!in.AtEnd())
    Verdict(formFault, in.Name() + " goes on after the " + std::to_string(vertices) + " colours");
  return colour;
}

// The first edge whose ends have one colour, as a message; empty if none.
std::string Clash(const std::vector<std::pair<long, long>>& edges,
                  const std::vector<long>& colour) {
  for (const auto& [u, v] : edges) {
    const long c = colour[static_cast<std::size_t>(u)];
    if (c == colour[static_cast<std::size_t>(v)])
      return "vertices " + std::to_string(u) + " and " + std::to_string(v) +
             " are joined, both of colour " + std::to_string(c);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Verdict(kJuryFault, "usage: szinez_check INPUT OUTPUT ANSWER");
  Tokens input(argv[1], "the test input", kJuryFault, kJuryFault);
  const long vertices = input.Number(1, kMaxVertices, "the vertex count");
  const long edgeCount = input.Number(0, kMaxEdges, "the edge count");
  const long colours = input.Number(1, kMaxColours, "the colour count");
  std::vector<std::pair<long, long>> edges;
  for (long e = 1; e <= edgeCount; ++e) {
    const std::string what = "edge " + std::to_string(e);
    const long u = input.Number(1, vertices, what);
    edges.emplace_back(u, input.Number(1, vertices, what));
  }

  // The reference first: a fault there is the jury's, whatever the output.
  Tokens answer(argv[3], "the reference output", kJuryFault, kJuryFault);
  const std::string referenceClash =
      Clash(edges, ReadColouring(answer, vertices, colours, kJuryFault));
  if (!referenceClash.empty()) Verdict(kJuryFault, "the reference output: " + referenceClash);

  Tokens output(argv[2], "the output", kBadForm, kWrong);
  const std::string clash = Clash(edges, ReadColouring(output, vertices, colours, kBadForm));
  if (!clash.empty()) Verdict(kWrong, clash);
  Verdict(kRight, "a valid colouring of " + std::to_string(vertices) + " vertices");
}
