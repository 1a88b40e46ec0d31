#include "common/juryreader.h"

#include <algorithm>
#include <vector>

#include "textio/ioerror.h"
#include "textio/numtoken.h"
#include "textio/read.h"
#include "textio/token.h"

namespace tools {

namespace {
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
}  // namespace

// Passes the bytes of the inner source on and notes where their CRs and
// their first lone LF lie; what the reads have taken is known from how far
// the file's buffer has got.
class JuryReader::Counter final : public textio::TextSource {
 public:
  explicit Counter(textio::TextSource& inner) : inner_(inner) {}

  Chunk Read(std::span<uint8_t> buffer) override {
    Chunk c = inner_.Read(buffer);
    for (std::size_t i = 0; i < c.size; ++i) {
      const uint8_t b = buffer[i];
      if (b == kCr) crs_.push_back(delivered_ + i);
      if (b == kLf && previous_ != kCr && !firstLoneLf_) firstLoneLf_ = delivered_ + i;
      previous_ = b;
    }
    delivered_ += c.size;
    return c;
  }

  uint64_t delivered() const { return delivered_; }
  // CRs before byte `offset`.
  std::size_t CrsBefore(uint64_t offset) const {
    return static_cast<std::size_t>(std::lower_bound(crs_.begin(), crs_.end(), offset) -
                                    crs_.begin());
  }
  bool LoneLfBefore(uint64_t offset) const { return firstLoneLf_ && *firstLoneLf_ < offset; }

 private:
  textio::TextSource& inner_;
  uint64_t delivered_ = 0;
  int previous_ = -1;
  std::vector<uint64_t> crs_;
  std::optional<uint64_t> firstLoneLf_;
};

JuryReader::JuryReader(std::unique_ptr<textio::TextSource> source)
    : inner_(std::move(source)),
      counter_(std::make_unique<Counter>(*inner_)),
      file_(std::make_unique<textio::TextFile>()) {
  textio::OpenRead(*file_, *counter_);
}

JuryReader::JuryReader(std::string_view bytes)
    : JuryReader(std::make_unique<textio::MemorySource>(bytes)) {}

JuryReader::~JuryReader() { textio::AbandonText(*file_); }

std::unique_ptr<JuryReader> JuryReader::Open(const std::string& path, int& openErrno) {
  auto source = std::make_unique<textio::FileSource>(path);
  openErrno = source->OpenErrno();
  if (openErrno != 0) return nullptr;
  return std::unique_ptr<JuryReader>(new JuryReader(std::move(source)));
}

uint64_t JuryReader::Taken() const { return counter_->delivered() - (file_->end - file_->pos); }

int32_t JuryReader::Line() const { return static_cast<int32_t>(counter_->CrsBefore(Taken()) + 1); }

bool JuryReader::SawLoneLf() const { return counter_->LoneLfBefore(Taken()); }

// A failed read of the file reads as its end, as in the checker; the error
// itself is not kept.
bool JuryReader::Ended() {
  bool ended = textio::TextEnded(*file_);
  textio::TakeIoError();
  return ended;
}

int JuryReader::PeekByte() {
  int c = textio::PeekByte(*file_);
  textio::TakeIoError();
  return c;
}

int JuryReader::TakeByte() {
  int c = PeekByte();
  if (c >= 0) ++file_->pos;
  return c;
}

std::string JuryReader::ReadToken(std::size_t max) {
  textio::Token t;
  if (error_ || !textio::TakeToken(*file_, std::min(max, t.bytes.size()), t)) {
    textio::TakeIoError();
    return {};
  }
  textio::TakeIoError();
  return {reinterpret_cast<const char*>(t.bytes.data()), t.size};
}

int32_t JuryReader::ReadInteger() {
  std::string token = ReadToken(textio::kIntegerTokenMax);
  if (token.empty()) return 0;  // end of file or Ctrl-Z
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(token.data()), token.size());
  std::optional<int32_t> value = textio::ParseIntegerToken(bytes);
  if (!value) {
    error_ = BadToken{Line(), token};  // a token holds no line end
    return 0;
  }
  return *value;
}

std::string JuryReader::ReadLine(std::size_t max) {
  if (error_) return {};
  std::string line(max, '\0');
  line.resize(textio::ReadBytes(*file_, reinterpret_cast<uint8_t*>(line.data()), max));
  textio::TakeIoError();
  return line;
}

void JuryReader::SkipLine() {
  if (error_) return;
  textio::SkipLine(*file_);
  textio::TakeIoError();
}

}  // namespace tools
