// The jury's checker of the example's task SZINEZ, in the testlib
// convention: szinez_check INPUT OUTPUT ANSWER. Any colouring of the graph
// with the colours 1..K in which no edge joins two vertices of one colour is
// right, so the contestant's output is judged on its own, not compared with
// the reference; the reference is only checked to be such a colouring.
// Exit code 0 right, 1 wrong, 2 not in the output's form, 3 a fault of the
// jury's files; the first line on standard error says why, in Hungarian in
// code page 1250 as the example's other messages, in the default check's
// short style ("21. csúcs színe: várt 1..3, kapott 4").
//
// The contestant's output is hostile: it is read a byte at a time, each
// token bounded, and nothing of it reaches a message but a short printable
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

// The texts (code page 1250: a' E1, e' E9, i' ED, o' F3, o: F6, o" F5, u' FA).
constexpr const char* kColourOf =
    ". cs\xFA"
    "cs sz\xEDne";                               // ". csúcs színe"
constexpr const char* kExpected = ": v\xE1rt ";  // ": várt "
constexpr const char* kFound = ", kapott ";
constexpr const char* kNumber = "sz\xE1m";         // "szám"
constexpr const char* kMissing = ": hi\xE1nyzik";  // ": hiányzik"
// " szín után: fölösleges adat"
constexpr const char* kSurplus = " sz\xEDn ut\xE1n: f\xF6l\xF6sleges adat";
constexpr const char* kAnd = ". \xE9s ";  // ". és "
// ". csúcs szomszédos, de mindkettő színe "
constexpr const char* kNeighbours =
    ". cs\xFA"
    "cs szomsz\xE9"
    "dos, de mindkett\xF5 sz\xEDne ";
constexpr const char* kInput = "tesztbemenet: ";
constexpr const char* kReference = "referencia-kimenet: ";
constexpr const char* kVertexCount =
    "cs\xFA"
    "csok sz\xE1ma";                                              // "csúcsok száma"
constexpr const char* kEdgeCount = "\xE9lek sz\xE1ma";            // "élek száma"
constexpr const char* kColourCount = "sz\xEDnek sz\xE1ma";        // "színek száma"
constexpr const char* kEdge = ". \xE9l";                          // ". él"
constexpr const char* kCannotOpen = "nem nyithat\xF3 meg: ";      // "nem nyitható meg: "
constexpr const char* kRightColouring = "helyes sz\xEDnez\xE9s";  // "helyes színezés"
constexpr const char* kUsage = "usage: szinez_check INPUT OUTPUT ANSWER";

[[noreturn]] void Verdict(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::exit(code);
}

// The whitespace-separated tokens of one file, and the verdicts its faults
// bring: a token that is no number, or none where one is due, is
// `formFault`; a number out of its range `rangeFault`. Messages begin with
// `place` (empty for the contestant's output).
class Tokens {
 public:
  Tokens(const char* path, std::string place, int formFault, int rangeFault)
      : place_(std::move(place)), formFault_(formFault), rangeFault_(rangeFault) {
    file_ = std::fopen(path, "rb");
    if (!file_) Verdict(kJuryFault, kCannotOpen + std::string(path));
  }
  ~Tokens() { std::fclose(file_); }
  Tokens(const Tokens&) = delete;
  Tokens& operator=(const Tokens&) = delete;

  // Whether the file has nothing but whitespace left.
  bool AtEnd() {
    int c = std::fgetc(file_);
    while (IsSpace(c)) c = std::fgetc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
  }

  // The next token as a whole number in min..max; `what` names it.
  long Number(long min, long max, const std::string& what) {
    if (AtEnd()) Fault(formFault_, what + kMissing);
    std::string token;
    for (int c = std::fgetc(file_); c != EOF && !IsSpace(c); c = std::fgetc(file_))
      if (token.size() <= kMaxToken) token += static_cast<char>(c);
    long value = 0;
    if (!ToNumber(token, value))
      Fault(formFault_, what + kExpected + kNumber + kFound + "\"" + Excerpt(token) + "\"");
    if (value < min || value > max)
      Fault(rangeFault_, what + kExpected + std::to_string(min) + ".." + std::to_string(max) +
                             kFound + std::to_string(value));
    return value;
  }

  [[noreturn]] void Fault(int code, const std::string& why) const { Verdict(code, place_ + why); }

 private:
  static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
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
  std::string place_;
  int formFault_;
  int rangeFault_;
};

// A colouring of the graph's vertices with 1..colours, read to the end of
// `in`, which must hold nothing more.
std::vector<long> ReadColouring(Tokens& in, long vertices, long colours, int formFault) {
  std::vector<long> colour(static_cast<std::size_t>(vertices) + 1);
  for (long v = 1; v <= vertices; ++v)
    colour[static_cast<std::size_t>(v)] = in.Number(1, colours, std::to_string(v) + kColourOf);
  if (!in.AtEnd()) in.Fault(formFault, std::to_string(vertices) + kSurplus);
  return colour;
}

// The first edge whose ends have one colour, as a message; empty if none.
std::string Clash(const std::vector<std::pair<long, long>>& edges,
                  const std::vector<long>& colour) {
  for (const auto& [u, v] : edges) {
    const long c = colour[static_cast<std::size_t>(u)];
    if (c == colour[static_cast<std::size_t>(v)])
      return std::to_string(u) + kAnd + std::to_string(v) + kNeighbours + std::to_string(c);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Verdict(kJuryFault, kUsage);
  Tokens input(argv[1], kInput, kJuryFault, kJuryFault);
  const long vertices = input.Number(1, kMaxVertices, kVertexCount);
  const long edgeCount = input.Number(0, kMaxEdges, kEdgeCount);
  const long colours = input.Number(1, kMaxColours, kColourCount);
  std::vector<std::pair<long, long>> edges;
  for (long e = 1; e <= edgeCount; ++e) {
    const std::string what = std::to_string(e) + kEdge;
    const long u = input.Number(1, vertices, what);
    edges.emplace_back(u, input.Number(1, vertices, what));
  }

  // The reference first: a fault there is the jury's, whatever the output.
  Tokens answer(argv[3], kReference, kJuryFault, kJuryFault);
  const std::string referenceClash =
      Clash(edges, ReadColouring(answer, vertices, colours, kJuryFault));
  if (!referenceClash.empty()) answer.Fault(kJuryFault, referenceClash);

  Tokens output(argv[2], "", kBadForm, kWrong);
  const std::string clash = Clash(edges, ReadColouring(output, vertices, colours, kBadForm));
  if (!clash.empty()) Verdict(kWrong, clash);
  Verdict(kRight, kRightColouring);
}
